#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/thread_annotations.h"
#include "web/answer_stream.h"
#include "web/post_context.h"

namespace vantrel {

// A virtual-file handler. For GET, buffer/capacity are the response buffer and the result is
// the number of bytes written (0: empty answer, kGetRefusedPostOnly: 405, any other negative:
// drop the connection). For POST, buffer/capacity are the request body and its length; a result
// above 0 means success. request is the whole request path, query string included.
using RamfileHandler = int32_t (*)(const char* request, char* buffer, int32_t capacity,
                                   void* owner);

// A POST handler that also sees who sent the request and from where (PostContext).
using RamfileContextHandler = int32_t (*)(const PostContext& context, const char* request,
                                          char* body, int32_t length, void* owner);
// A GET handler whose answer is streamed: it checks the request and returns the answer's
// stream, or null to refuse it (the server then drops the connection). The stream's pieces are
// made under the table's lock, one at a time, and sent without it.
using RamfileStreamHandler = std::unique_ptr<CAnswerStream> (*)(const char* request, void* owner);

// A POST handler that answers in JSON (PostAnswer); request is the whole request path, query
// string included. It runs without the table's lock, so its owner must outlive the server's
// connections; it makes its own exclusion.
using RamfileAnswerHandler = void (*)(const PostContext& context, const char* request,
                                      std::string_view body, PostAnswer& answer, void* owner);

// A GET handler's result for a request that asks for a change: GET changes nothing, so the
// server answers 405 with "Allow: POST".
inline constexpr int32_t kGetRefusedPostOnly = -405;

// The answer of an answering POST entry to a request that IsOwnPageRequest refuses.
inline constexpr std::string_view kNotOwnPageAnswer =
    R"({"ok":false,"message":"Refused: the request did not come from a page of this recorder."})";

struct VirtualFile {
    std::string path;
    void* owner;
    RamfileHandler handler;
    RamfileStreamHandler stream = nullptr;  // set instead of handler for a streamed answer
};

// The table of virtual files. Its lock is held for the whole of every handler call, so at most
// one handler runs at a time; handlers may take their owner's lock inside it (never the other
// way round) and must not call back into the table.
class CRamfile {
  public:
    void AddGet(std::string_view path, void* owner, RamfileHandler handler);
    void AddPost(std::string_view path, void* owner, RamfileHandler handler);
    // A POST entry whose handler gets the request's context; looked up after the AddPost ones.
    void AddContextPost(std::string_view path, void* owner, RamfileContextHandler handler);
    // A POST entry that answers in JSON; only requests from this server's pages
    // (IsOwnPageRequest) reach its handler, others are answered 403 kNotOwnPageAnswer.
    void AddAnswerPost(std::string_view path, void* owner, RamfileAnswerHandler handler);
    // A GET entry answered by a stream.
    void AddStream(std::string_view path, void* owner, RamfileStreamHandler handler);

    // Index of the GET entry answering request, or -1.
    int32_t Find(const char* request);
    // The handler's result, or 0 when no entry answers request (-1 for a streamed entry).
    int32_t Get(const char* request, char* buffer, int32_t capacity);
    // For a streamed GET entry: 1 with the stream, or -1 when its handler refused the request;
    // 0 when no streamed entry answers request.
    int32_t OpenStream(const char* request, std::unique_ptr<CAnswerStream>& stream);
    int32_t Post(const char* request, char* body, int32_t length);
    // As Post, and then the AddContextPost entries with the context.
    int32_t Post(const char* request, char* body, int32_t length, const PostContext& context);
    // 1 with the answer of the AddAnswerPost entry for request; 0 when there is none.
    int32_t Answer(const char* request, std::string_view body, const PostContext& context,
                   PostAnswer& answer);

  private:
    using FileList = std::vector<std::unique_ptr<VirtualFile>>;

    static VirtualFile& Add(FileList& files, std::string_view path, void* owner,
                            RamfileHandler handler);
    static int32_t IndexOf(const FileList& files, const char* request);
    int32_t Call(const FileList& files, const char* request, char* buffer, int32_t capacity)
        REQUIRES(lock_);

    struct ContextPostFile {
        std::string path;
        void* owner;
        RamfileContextHandler handler;
    };

    Mutex lock_;
    FileList getFiles_ GUARDED_BY(lock_);
    FileList postFiles_ GUARDED_BY(lock_);
    std::vector<ContextPostFile> contextPostFiles_ GUARDED_BY(lock_);

    struct AnswerPostFile {
        std::string path;
        void* owner;
        RamfileAnswerHandler handler;
    };
    std::vector<AnswerPostFile> answerPostFiles_ GUARDED_BY(lock_);
};

}  // namespace vantrel
