#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/recorder_settings.h"

namespace vantrel {

// Result bits of reading config.xml.
inline constexpr uint32_t kConfigUnknownElement = 1;  // an element outside the tree (ignored)
inline constexpr uint32_t kConfigValueRefused = 2;    // a value out of range or not a name
inline constexpr uint32_t kConfigUnreadable = 4;      // not readable XML, or failed cross-check
// A result with one of these bits makes the file invalid.
inline constexpr uint32_t kConfigInvalid = kConfigValueRefused | kConfigUnreadable;

inline constexpr std::string_view kConfigParseErrorText = "XML Parse";
inline constexpr std::string_view kConfigParameterErrorText = "Parameter error.";

// Reads config.xml text over `settings` (normally holding the defaults), then checks the record
// with ValidateSettings. `detail` receives the path of the first refused value, else
// kConfigParseErrorText or kConfigParameterErrorText, else the path of the first unknown
// element, else nothing.
uint32_t LoadConfigXml(RecorderSettings& settings, const char* data, size_t size,
                       std::string& detail);

}  // namespace vantrel
