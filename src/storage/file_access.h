#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// name itself with absolute set, else name below the data folder.
std::string ResolvePath(std::string_view name, bool absolute);

// A descriptor open for reading on a regular file, or -1. Never blocks on a FIFO or device.
int OpenRegularForReading(const std::string& path);

}  // namespace vantrel
