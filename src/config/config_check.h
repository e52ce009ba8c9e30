#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_fault.h"
#include "config/config_file.h"

namespace vantrel {

struct ConfigCheckResult {
    bool valid = false;   // the recorder would accept the file
    uint32_t flags = 0;   // kConfigUnknownElement | kConfigValueRefused | kConfigUnreadable
    ConfigDetail detail;  // why it is refused, and the first ignored element
    ConfigFileStatus file = ConfigFileStatus::Absent;  // whether the file could be read
};

// Reads config.xml text as the next start would, over a scratch record; returns the flags.
uint32_t CheckConfigText(const char* data, size_t size, ConfigDetail& detail);

// Reads a config file as the recorder would at start-up, without publishing anything: `path` is
// a complete path, or empty for config.xml in the data folder.
ConfigCheckResult CheckConfigFile(std::string_view path);

}  // namespace vantrel
