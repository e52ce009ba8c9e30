/*
 * Reads https.conf into HttpsSettings. ParseHttpsSettings hands ParseSettingsText a lambda that
 * judges each key and value. LoadHttpsSettings adds the file handling and then resolves relative
 * certificate and key names against the data folder.
 */
#include "app/https_settings.h"

#include <charconv>

#include "storage/data_folder.h"
#include "storage/settings_text.h"

namespace vantrel {

namespace {

std::string InDataFolder(const std::string& name) {
    // An empty name stays empty, so an unnamed file still means the recorder's own certificate.
    return name.empty() || name.front() == '/' ? name : DataFolder() + name;
}

}  // namespace

bool ParseHttpsSettings(std::string_view text, HttpsSettings& settings, std::string& error) {
    const auto take = [&settings](std::string_view key, std::string_view value) {
        bool valid = true;
        if (key == "enabled") {
            valid = ParseSwitch(value, settings.enabled);
        } else if (key == "cert_file") {
            settings.certFile = value;
        } else if (key == "key_file") {
            settings.keyFile = value;
        } else if (key == "hsts_max_age") {
            // The value must be digits only: "12x" and "" are refused, and "-5" parses but fails
            // the >= 0 test.
            const auto result =
                std::from_chars(value.data(), value.data() + value.size(), settings.hstsMaxAge);
            valid = !value.empty() && result.ec == std::errc() &&
                    result.ptr == value.data() + value.size() && settings.hstsMaxAge >= 0;
        } else {
            // An unknown key is reported back for ParseSettingsText to judge.
            return SettingLine::UnknownKey;
        }
        return valid ? SettingLine::Taken : SettingLine::Refused;
    };
    return ParseSettingsText(text, take, error);
}

bool LoadHttpsSettings(HttpsSettings& settings, std::string& error) {
    // Resetting first means a missing file yields the defaults, with HTTPS off, rather than the
    // caller's earlier values.
    settings = HttpsSettings{};
    std::string text;
    const FileCheck file = ReadSettingsFile(kHttpsSettingsFile, text);
    if (file.status == FileStatus::Absent)
        return true;
    if (file.status == FileStatus::Unreadable) {
        error = file.reason;
        return false;
    }
    if (!ParseHttpsSettings(text, settings, error))
        return false;
    // Resolved only after a successful parse; on a fault, settings may hold partly parsed values.
    settings.certFile = InDataFolder(settings.certFile);
    settings.keyFile = InDataFolder(settings.keyFile);
    return true;
}

}  // namespace vantrel
