/*
 * Keeps the virtual-file tables: plain GET entries, streamed GET entries, plain POST entries, POST
 * entries that also get the request's context, and POST entries that answer in JSON. Each is
 * looked up by the request path cut at its "?" (MatchKey). Every public call takes lock_ for the
 * lookup, and all but Answer also hold it while the handler runs. OpenStream wraps the handler's
 * stream in CLockedStream, so each later piece retakes the same lock. Answer copies its entry out
 * under the lock and runs the handler without it, after the own-page check.
 */
#include "web/ramfile.h"

#include <algorithm>

namespace vantrel {

namespace {

// A "?" this close to the start cannot end a path such as "/a.json", so the request is then
// matched whole.
constexpr size_t kFirstQueryIndex = 3;

// The key is a view into request and lives only as long as it. For example, "/a.json?x=1" gives
// "/a.json", while "/?x" has its "?" at index 1 and is matched whole as "/?x".
std::string_view MatchKey(const char* request) {
    const std::string_view whole(request);
    const size_t query = whole.find('?');
    if (query == std::string_view::npos || query < kFirstQueryIndex)
        return whole;
    return whole.substr(0, query);
}

// Makes each piece of a streamed answer under the table's lock, as every handler call is.
class CLockedStream : public CAnswerStream {
  public:
    CLockedStream(Mutex& tableLock, std::unique_ptr<CAnswerStream> answer)
        : lock_(tableLock), answer_(std::move(answer)) {}
    // The lock is taken for one piece and released between pieces, so other table calls can run
    // while a stream stays open.
    int32_t Next(char* buffer, int32_t capacity) override {
        MutexLock guard(lock_);
        return answer_->Next(buffer, capacity);
    }
    std::string DownloadName() const override { return answer_->DownloadName(); }

  private:
    // A reference to the table's own lock, so the table must outlive every stream OpenStream hands
    // out.
    Mutex& lock_;
    std::unique_ptr<CAnswerStream> answer_;
};

}  // namespace

// An existing path is overwritten in place, keeping its position and address, so indices from Find
// stay valid. The fresh VirtualFile resets stream to null, so AddGet over a streamed path makes it
// plain again. A new path is appended.
VirtualFile& CRamfile::Add(FileList& files, std::string_view path, void* owner,
                           RamfileHandler handler) {
    for (auto& file : files) {
        if (file->path == path) {
            *file = VirtualFile{file->path, owner, handler};
            return *file;
        }
    }
    // Entries are held through unique_ptr, so the returned reference survives later growth of the
    // vector.
    files.push_back(std::make_unique<VirtualFile>(VirtualFile{std::string(path), owner, handler}));
    return *files.back();
}

// Add keeps paths unique within a list, so the first match is the only one.
int32_t CRamfile::IndexOf(const FileList& files, const char* request) {
    const std::string_view key = MatchKey(request);
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i]->path == key)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CRamfile::Call(const FileList& files, const char* request, char* buffer, int32_t capacity) {
    const int32_t index = IndexOf(files, request);
    if (index < 0)
        return 0;
    const VirtualFile& file = *files[static_cast<size_t>(index)];
    if (file.handler == nullptr)
        return -1;  // a streamed entry has no whole answer
    return file.handler(request, buffer, capacity, file.owner);
}

void CRamfile::AddGet(std::string_view path, void* owner, RamfileHandler handler) {
    MutexLock guard(lock_);
    Add(getFiles_, path, owner, handler);
}

void CRamfile::AddPost(std::string_view path, void* owner, RamfileHandler handler) {
    MutexLock guard(lock_);
    Add(postFiles_, path, owner, handler);
}

void CRamfile::AddStream(std::string_view path, void* owner, RamfileStreamHandler handler) {
    MutexLock guard(lock_);
    // Add has just reset stream, so it is set afterwards. The null handler is what makes Call
    // answer -1 for this entry.
    Add(getFiles_, path, owner, nullptr).stream = handler;
}

int32_t CRamfile::Find(const char* request) {
    MutexLock guard(lock_);
    return IndexOf(getFiles_, request);
}

int32_t CRamfile::Get(const char* request, char* buffer, int32_t capacity) {
    MutexLock guard(lock_);
    return Call(getFiles_, request, buffer, capacity);
}

int32_t CRamfile::OpenStream(const char* request, std::unique_ptr<CAnswerStream>& stream) {
    MutexLock guard(lock_);
    const int32_t index = IndexOf(getFiles_, request);
    // A plain GET entry (stream null) also gives 0, so the caller then falls back to Get.
    if (index < 0 || getFiles_[static_cast<size_t>(index)]->stream == nullptr)
        return 0;
    const VirtualFile& file = *getFiles_[static_cast<size_t>(index)];
    std::unique_ptr<CAnswerStream> answer = file.stream(request, file.owner);
    if (!answer)
        return -1;
    // The stream keeps a reference to lock_, and each Next call locks it again after this guard is
    // gone.
    stream = std::make_unique<CLockedStream>(lock_, std::move(answer));
    return 1;
}

int32_t CRamfile::Post(const char* request, char* body, int32_t length) {
    MutexLock guard(lock_);
    return Call(postFiles_, request, body, length);
}

void CRamfile::AddContextPost(std::string_view path, void* owner, RamfileContextHandler handler) {
    MutexLock guard(lock_);
    // Same replace-in-place rule as Add, so each path is listed once.
    for (auto& file : contextPostFiles_) {
        if (file.path == path) {
            file.owner = owner;
            file.handler = handler;
            return;
        }
    }
    contextPostFiles_.push_back({std::string(path), owner, handler});
}

int32_t CRamfile::Post(const char* request, char* body, int32_t length,
                       const PostContext& context) {
    MutexLock guard(lock_);
    // An AddPost entry of the same path shadows any context entry.
    if (const int32_t index = IndexOf(postFiles_, request); index >= 0) {
        const VirtualFile& file = *postFiles_[static_cast<size_t>(index)];
        return file.handler(request, body, length, file.owner);
    }
    const std::string_view key = MatchKey(request);
    for (const ContextPostFile& file : contextPostFiles_) {
        if (file.path == key)
            return file.handler(context, request, body, length, file.owner);
    }
    return 0;
}

void CRamfile::AddAnswerPost(std::string_view path, void* owner, RamfileAnswerHandler handler) {
    MutexLock guard(lock_);
    // Appended without a duplicate check; Answer finds the first entry, so a later one with the
    // same path is never reached.
    answerPostFiles_.push_back({std::string(path), owner, handler});
}

int32_t CRamfile::Answer(const char* request, std::string_view body, const PostContext& context,
                         PostAnswer& answer) {
    // Copied out so the handler can run after the lock is released, without touching the vector.
    AnswerPostFile file{};
    {
        MutexLock guard(lock_);
        const std::string_view key = MatchKey(request);
        const auto found = std::ranges::find(answerPostFiles_, key, &AnswerPostFile::path);
        if (found == answerPostFiles_.end())
            return 0;
        file = *found;
    }
    // Checked only after the lookup, so a path with no answering entry gives 0 whatever its
    // origin.
    if (!IsOwnPageRequest(context)) {
        answer = {403, std::string(kNotOwnPageAnswer)};
        return 1;
    }
    file.handler(context, request, body, answer, file.owner);
    return 1;
}

}  // namespace vantrel
