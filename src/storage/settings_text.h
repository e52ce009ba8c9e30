#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// The whole of a settings file of the data folder; false when it cannot be read or is larger
// than any such file may be. A missing file is not read: ask FileSize first.
bool ReadSettingsFile(std::string_view name, std::string& text);

}  // namespace vantrel
