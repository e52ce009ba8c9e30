#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

struct ConfigCheckResult {
    bool valid = false;  // the recorder would accept the file
    uint32_t flags = 0;  // kConfigUnknownElement | kConfigValueRefused | kConfigUnreadable
    std::string detail;  // why it is refused, or the first ignored element; empty when clean
};

// Reads a config file as the recorder would at start-up, without publishing anything: `path` is
// a complete path, or empty for config.xml in the data folder.
ConfigCheckResult CheckConfigFile(std::string_view path);

}  // namespace vantrel
