#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "web/post_context.h"

namespace vantrel {

// A virtual-file handler. For GET, buffer/capacity are the response buffer and the result is
// the number of bytes written (0: empty answer, negative: drop the connection). For POST,
// buffer/capacity are the request body and its length; a result above 0 means success.
// request is the whole request path, query string included.
using RamfileHandler = int32_t (*)(const char* request, char* buffer, int32_t capacity,
                                   void* owner);

// A POST handler that also sees who sent the request and from where (PostContext).
using RamfileContextHandler = int32_t (*)(const PostContext& context, const char* request,
                                          char* body, int32_t length, void* owner);

struct VirtualFile {
    std::string path;
    void* owner;
    RamfileHandler handler;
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

    // Index of the GET entry answering request, or -1.
    int32_t Find(const char* request);
    // The handler's result, or 0 when no entry answers request.
    int32_t Get(const char* request, char* buffer, int32_t capacity);
    int32_t Post(const char* request, char* body, int32_t length);
    // As Post, and then the AddContextPost entries with the context.
    int32_t Post(const char* request, char* body, int32_t length, const PostContext& context);

  private:
    using FileList = std::vector<std::unique_ptr<VirtualFile>>;

    static void Add(FileList& files, std::string_view path, void* owner, RamfileHandler handler);
    static int32_t IndexOf(const FileList& files, const char* request);
    int32_t Call(const FileList& files, const char* request, char* buffer, int32_t capacity);

    struct ContextPostFile {
        std::string path;
        void* owner;
        RamfileContextHandler handler;
    };

    std::mutex lock_;
    FileList getFiles_;
    FileList postFiles_;
    std::vector<ContextPostFile> contextPostFiles_;
};

}  // namespace vantrel
