/*
 * Serves small static files from memory, keyed by the request path cut at "?". Find first stats
 * the file. A held entry with the same identity, and with a packed form when one is asked for, is
 * returned and moved to the front of ages_. Otherwise Load reads and packs the file outside the
 * lock, and Store inserts it, dropping entries from the back of ages_ until bytes_ fits
 * kStaticCacheBytes. Two connections that miss together may both load; the later Store replaces
 * the earlier.
 */
#include "web/static_cache.h"

#include <ctime>

namespace vantrel {

namespace {

// Both forms count: 10000 plain bytes with 3000 packed give 13000.
int64_t Weight(const CachedFile& file) {
    return static_cast<int64_t>(file.plain.size() + file.packed.size());
}

}  // namespace

std::shared_ptr<const CachedFile> CStaticCache::Find(const char* requestPath, bool pack,
                                                     bool& noFile) {
    FileIdentity identity;
    noFile = !files_.Identify(requestPath, identity);
    // Empty files and files over kStaticCacheFileMax return null with noFile false, so the caller
    // reads them itself.
    if (noFile || identity.size <= 0 || identity.size > kStaticCacheFileMax)
        return nullptr;
    const std::string key = FilePart(requestPath);
    {
        MutexLock guard(lock_);
        const auto found = entries_.find(key);
        // An entry read without packing cannot serve a request that wants gzip, but one with
        // packTried serves both kinds.
        if (found != entries_.end() && found->second.identity == identity &&
            (found->second.file->packTried || !pack)) {
            // splice moves the key to the front without invalidating the age iterator stored in
            // the entry.
            ages_.splice(ages_.begin(), ages_, found->second.age);
            return found->second.file;
        }
    }
    std::shared_ptr<const CachedFile> file = Load(requestPath, identity, pack);
    if (file != nullptr)
        Store(key, identity, file);
    return file;
}

int64_t CStaticCache::HeldBytes() {
    MutexLock guard(lock_);
    return bytes_;
}

std::shared_ptr<const CachedFile> CStaticCache::Load(const char* requestPath,
                                                     const FileIdentity& identity,
                                                     bool pack) const {
    auto file = std::make_shared<CachedFile>();
    file->plain.resize(static_cast<size_t>(identity.size));
    const auto size = static_cast<int32_t>(identity.size);
    // A file replaced or written while it was read is left to the caller this time; the next
    // request reads it again.
    FileIdentity after;
    // A file that shrank reads short, and one replaced or rewritten changes identity; either way
    // nothing is cached.
    if (files_.Read(requestPath, file->plain.data(), size) != size ||
        !files_.Identify(requestPath, after) || after != identity)
        return nullptr;
    if (pack)
        pack_(file->plain, file->packed);
    // Set even when compression failed, so a failed pack is not retried until the file changes.
    file->packTried = pack;
    std::tm fields{};
    const std::time_t seconds = identity.modifiedSeconds;
    // A time gmtime_r cannot convert falls back to kFallbackHttpDate.
    const HttpDate date =
        gmtime_r(&seconds, &fields) != nullptr ? HttpDateFromTm(fields) : kFallbackHttpDate;
    FormatHttpDate(date, file->dateText);
    return file;
}

void CStaticCache::Store(const std::string& key, const FileIdentity& identity,
                         std::shared_ptr<const CachedFile> file) {
    MutexLock guard(lock_);
    const auto old = entries_.find(key);
    // The old version is removed first, so its bytes are not counted against the new one.
    if (old != entries_.end())
        Forget(old);
    const int64_t weight = Weight(*file);
    // Such a file is still returned by Find, only not kept.
    if (weight > kStaticCacheBytes)
        return;
    // Evicts from the back, the least recently used, until the new file fits.
    while (bytes_ + weight > kStaticCacheBytes && !ages_.empty())
        Forget(entries_.find(ages_.back()));
    ages_.push_front(key);
    entries_.emplace(key, Entry{identity, std::move(file), ages_.begin()});
    bytes_ += weight;
}

// The age iterator is used before the map entry that holds it is erased.
void CStaticCache::Forget(std::unordered_map<std::string, Entry>::iterator entry) {
    bytes_ -= Weight(*entry->second.file);
    ages_.erase(entry->second.age);
    entries_.erase(entry);
}

}  // namespace vantrel
