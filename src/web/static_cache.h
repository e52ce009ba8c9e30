#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/thread_annotations.h"
#include "web/http_date.h"
#include "web/static_files.h"

namespace vantrel {

// Small files of the browser application are answered from memory: the whole cache holds this
// much (plain and gzip forms together), dropping the files used longest ago beyond it.
inline constexpr int64_t kStaticCacheBytes = 4 * 1024 * 1024;
// Larger files are read for each request, so one of them cannot push out all the others.
inline constexpr int64_t kStaticCacheFileMax = 512 * 1024;

// One version of a static file as it is answered. Never changed once made, so connections
// send from it without a lock while the cache may already hold a newer version.
struct CachedFile {
    std::string plain;
    std::string packed;                 // gzip form; empty when not made or when compression failed
    bool packTried = false;             // whether packed was asked for when the file was read
    char dateText[kDateTextSize] = {};  // Last-Modified text of the modification time
};

// Static files keyed by request path (cut at "?"), each checked for every request against the
// file's identity (inode, size, modification time), so a changed file is read again at once.
// Thread-safe: connections look up and add files concurrently.
class CStaticCache {
  public:
    // Makes the gzip form of plain into packed; leaves packed empty on failure.
    using Packer = std::function<void(std::string_view plain, std::string& packed)>;

    CStaticCache(const StaticFiles& files, Packer pack) : files_(files), pack_(std::move(pack)) {}

    // The current version of the file, read (and packed when pack is set) on first use or after
    // a change; null when the file is refused, missing, empty, too large or unreadable, which
    // the caller then handles as without a cache. noFile is set when the path names no regular
    // file at all, so the caller need not look again.
    std::shared_ptr<const CachedFile> Find(const char* requestPath, bool pack, bool& noFile)
        EXCLUDES(lock_);
    // Bytes of the files held.
    int64_t HeldBytes() EXCLUDES(lock_);

  private:
    struct Entry {
        FileIdentity identity;
        std::shared_ptr<const CachedFile> file;
        std::list<std::string>::iterator age;
    };

    std::shared_ptr<const CachedFile> Load(const char* requestPath, const FileIdentity& identity,
                                           bool pack) const;
    void Store(const std::string& key, const FileIdentity& identity,
               std::shared_ptr<const CachedFile> file) EXCLUDES(lock_);
    void Forget(std::unordered_map<std::string, Entry>::iterator entry) REQUIRES(lock_);

    const StaticFiles& files_;
    const Packer pack_;
    Mutex lock_;
    std::unordered_map<std::string, Entry> entries_ GUARDED_BY(lock_);
    std::list<std::string> ages_ GUARDED_BY(lock_);  // keys, most recently used first
    int64_t bytes_ GUARDED_BY(lock_) = 0;
};

}  // namespace vantrel
