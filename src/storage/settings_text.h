#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storage/file_status.h"

namespace vantrel {

// What a reader of one "key = value" line of a settings file made of it.
enum class SettingLine { Taken, Refused, UnknownKey };

// Reads the "key = value" lines of a small settings file, blanks around both allowed, empty
// lines and "#" comments skipped, handing each to take. False with the first fault in error
// ("line N: reason"); what take got before it stays taken.
bool ParseSettingsText(
    std::string_view text,
    const std::function<SettingLine(std::string_view key, std::string_view value)>& take,
    std::string& error);

// on, yes, true, 1 or off, no, false, 0; false for anything else.
bool ParseSwitch(std::string_view value, bool& result);

// The whole of an optional settings file of the data folder. Absent when there is none, so the
// caller's defaults stand; Unreadable with the reason when one is there but cannot be read or is
// larger than any such file may be, which the caller reports instead of taking the defaults.
FileCheck ReadSettingsFile(std::string_view name, std::string& text);

}  // namespace vantrel
