/*
 * Parses key = value settings text line by line, handing each pair to a caller's take function
 * that decides whether the key is known and the value acceptable. Parsing stops at the first bad
 * line with a numbered error, and settings files are read under a fixed size cap.
 */
#include "storage/settings_text.h"

#include "storage/trim.h"
#include "storage/whole_file.h"

namespace vantrel {

namespace {

// A settings file is a handful of short lines; anything longer is not ours.
constexpr int64_t kMaxSettingsBytes = 64 * 1024;

}  // namespace

bool ParseSettingsText(
    std::string_view text,
    const std::function<SettingLine(std::string_view key, std::string_view value)>& take,
    std::string& error) {
    int32_t lineNumber = 0;
    while (!text.empty()) {
        // Numbering counts from 1 and includes blank and comment lines, so errors match the line
        // numbers in the file.
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto fail = [&](std::string_view reason) {
            error = "line " + std::to_string(lineNumber) + ": " + std::string(reason);
            return false;
        };
        // Only the first "=" splits the line, so a value may itself hold "=": "a = b=c" gives key
        // "a" and value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("no \"=\"");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // A Taken line lets parsing go on; any other result ends it with error set and false
        // returned, so later lines never reach take. On success error is left untouched.
        switch (take(key, value)) {
            case SettingLine::Taken:
                break;
            case SettingLine::UnknownKey:
                return fail("unknown key \"" + std::string(key) + "\"");
            case SettingLine::Refused:
                return fail("\"" + std::string(value) + "\" refused for " + std::string(key));
        }
    }
    return true;
}

// Only these exact lowercase words are accepted; anything else, "ON" included, returns false and
// leaves result unchanged.
bool ParseSwitch(std::string_view value, bool& result) {
    if (value == "on" || value == "yes" || value == "true" || value == "1") {
        result = true;
        return true;
    }
    if (value == "off" || value == "no" || value == "false" || value == "0") {
        result = false;
        return true;
    }
    return false;
}

FileCheck ReadSettingsFile(std::string_view name, std::string& text) {
    return ReadFileText(name, kMaxSettingsBytes, text);
}

}  // namespace vantrel
