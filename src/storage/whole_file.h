#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "storage/file_status.h"
#include "storage/storage_file.h"

namespace vantrel {

// Replaces data/name with length bytes atomically. length, or -1 after logging
// "FILE ERROR (name)"; on failure the old file is left intact.
int64_t WriteWholeFile(std::string_view name, const void* data, int64_t length,
                       FileVisibility visibility = FileVisibility::Shared);

// Bytes read (at most capacity), or -1 when the file cannot be opened or read. With absolute
// set, name is a complete path instead of one relative to the data folder.
int64_t ReadWholeFile(std::string_view name, void* buffer, int64_t capacity, bool absolute = false);

// Removes data/name if it exists; failures are ignored.
void RemoveFile(std::string_view name);

// Whether name is a regular file that can be read, with its size; a file that is there but
// cannot be opened, or a folder of that name, is Unreadable with the reason, never Absent.
FileCheck CheckFile(std::string_view name, bool absolute = false);

// The whole of a file of at most maxBytes in text (empty unless Readable); a larger file is
// Unreadable, as is one whose reading fails.
FileCheck ReadFileText(std::string_view name, int64_t maxBytes, std::string& text,
                       bool absolute = false);

// The last-modification time as UTC calendar fields; false when the file does not exist.
bool FileTime(std::string_view name, bool absolute, std::tm& time);

}  // namespace vantrel
