#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// Whether a file can be read. A file that is there but cannot be read is told apart from one
// that is not there at all: only the second may stand for "use the defaults".
enum class FileStatus { Readable, Absent, Unreadable };
std::string_view to_string(FileStatus status);

// What an attempt to read a file found.
struct FileCheck {
    FileStatus status = FileStatus::Absent;
    int64_t size = -1;   // bytes, when Readable
    std::string reason;  // why, when Unreadable: "cannot be read: Permission denied"
};

}  // namespace vantrel
