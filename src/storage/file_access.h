#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "storage/file_status.h"

namespace vantrel {

// name itself with absolute set, else name below the data folder.
std::string ResolvePath(std::string_view name, bool absolute);

// Creates base + parts[0], then base + parts[0]/parts[1] ... up to the first empty part, passing
// over existing folders and failures; returns the relative path made, each part followed by a
// separator.
std::string MakeFoldersBelow(const std::string& base,
                             std::initializer_list<std::string_view> parts);

// A descriptor open for reading on a regular file (check Readable with its size), or -1 with
// check telling why: Absent only when nothing of that name is there (a link to nothing is
// something), Unreadable with the reason otherwise. Never blocks on a FIFO or device.
int OpenRegularForReading(const std::string& path, FileCheck& check);

}  // namespace vantrel
