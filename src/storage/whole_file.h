#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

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

// Size in bytes, or -1 when the file cannot be opened.
int64_t FileSize(std::string_view name, bool absolute = false);

// The last-modification time as UTC calendar fields; false when the file does not exist.
bool FileTime(std::string_view name, bool absolute, std::tm& time);

}  // namespace vantrel
