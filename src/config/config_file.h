#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantrel {

// Largest config file read; a longer one is refused as a whole.
inline constexpr int64_t kConfigReadBytes = 16 * 1024 * 1024;

enum class ConfigFileStatus {
    Absent,      // no such file
    Read,        // `text` holds the whole file (possibly empty)
    Unreadable,  // exists but cannot be read
    TooLarge,    // longer than kConfigReadBytes; `text` stays empty
};
// The detail text shown for a status other than Read ("File not found." ...).
std::string_view to_string(ConfigFileStatus status);

// Reads a config file: `name` relative to the data folder, or a complete path with `absolute`.
ConfigFileStatus ReadConfigFile(std::string_view name, bool absolute, std::vector<char>& text);

}  // namespace vantrel
