#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_fault.h"
#include "config/recorder_settings.h"

namespace vantrel {

// Result bits of reading config.xml.
inline constexpr uint32_t kConfigUnknownElement = 1;  // an element outside the tree (ignored)
inline constexpr uint32_t kConfigValueRefused = 2;    // a value out of range or not a name
inline constexpr uint32_t kConfigUnreadable = 4;      // not readable XML, or failed cross-check
// A result with one of these bits makes the file invalid.
inline constexpr uint32_t kConfigInvalid = kConfigValueRefused | kConfigUnreadable;

// Starts the fault that made the text unreadable: "XML Parse: line 3, column 7: <reason>".
inline constexpr std::string_view kConfigParseErrorText = "XML Parse";

// Reads config.xml text over `settings` (normally holding the defaults), then checks the record
// with ValidateSettings. `detail` lists every refused value with its line ("<VTR1>...<COM_PORT>:
// "21" refused (accepted: 1..20)"), the fault that ended the reading early, or else the
// cross-check faults; and the path of the first element outside the tree.
uint32_t LoadConfigXml(RecorderSettings& settings, const char* data, size_t size,
                       ConfigDetail& detail);

}  // namespace vantrel
