#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "web/http_date.h"

namespace vantrel {

// What tells one version of a file from another: a replaced file has another inode, a file
// written in place another modification time or size.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;      // since 1970, UTC
    int64_t modifiedNanoseconds = 0;  // within that second

    bool operator==(const FileIdentity&) const = default;
};

// The part of a request path that names a file: the path cut at its first "?"; empty when it
// contains "..".
std::string FilePart(const char* requestPath);

// Read access to the files of the html folder for request paths. A request path is cut at its
// first "?" and appended to the folder. Only regular files that lie inside the folder once
// links are resolved are ever opened (through the storage file functions); a path containing
// ".." is refused outright.
class StaticFiles {
  public:
    explicit StaticFiles(std::string path) : folder_(std::move(path)) {}

    // Size in bytes, or -1 when the path is refused, the file cannot be opened or is 2 GiB or
    // larger.
    int32_t Size(const char* requestPath) const;
    // Modification time in UTC; false when it cannot be read.
    bool Time(const char* requestPath, HttpDate& date) const;
    // Reads at most capacity bytes; -1 when the file cannot be opened or read.
    int32_t Read(const char* requestPath, char* buffer, int32_t capacity) const;

    // The identity of the file the path names (links followed) with one stat, without the
    // folder checks of the other calls: it only tells whether a file already checked and read
    // is still the same. False when the path is refused or names no regular file.
    bool Identify(const char* requestPath, FileIdentity& identity) const;

    // "html/" when html/index.html opens in the working folder, otherwise "../html/".
    static std::string ChooseFolder();

  private:
    // The file's resolved path when it lies below the folder, else empty.
    std::string Resolve(const char* requestPath) const;

    std::string folder_;
};

}  // namespace vantrel
