#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "web/http_date.h"

namespace vantrel {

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

    // "html/" when html/index.html opens in the working folder, otherwise "../html/".
    static std::string ChooseFolder();

  private:
    // The file's resolved path when it lies below the folder, else empty.
    std::string Resolve(const char* requestPath) const;

    std::string folder_;
};

}  // namespace vantrel
