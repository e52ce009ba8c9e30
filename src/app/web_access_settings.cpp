/*
 * Builds the web server's bind address and allowed host names from the command line and the
 * settings file kWebSettingsFile. LoadWebAccessSettings reads that file: an absent file leaves the
 * defaults, and an unreadable one is an error. ParseWebAccessSettings hands each key and value to
 * ParseSettingsText through the take callback. PrepareWebAccess then lets --listen win over the
 * file's listen and takes the host list from the file alone.
 */
#include "app/web_access_settings.h"

#include <algorithm>

#include "app/daemon_options.h"
#include "storage/data_folder.h"
#include "storage/settings_text.h"
#include "storage/trim.h"
#include "storage/whole_file.h"
#include "web/listen_address.h"
#include "web/web.h"

namespace vantrel {

namespace {

// A DNS name: labels of letters, digits and "-" between dots.
bool IsHostName(std::string_view name) {
    // Only the first character and the set of characters are checked. Example: "rec-1.local"
    // passes; ".x", "-x" and "a_b" fail.
    return !name.empty() && name.front() != '.' && name.front() != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.';
           });
}

// Trims each comma-separated name. An empty entry before or between commas, as in "a,,b", fails
// because IsHostName refuses an empty name. A trailing comma, as in "a,", leaves an empty
// remainder that ends the loop, so it is accepted.
bool ParseHostList(std::string_view value, std::vector<std::string>& names) {
    names.clear();
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view name = Trim(value.substr(0, comma));
        if (!IsHostName(name))
            return false;
        names.emplace_back(name);
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    }
    return !names.empty();
}

bool IsListenAddress(std::string_view text) {
    // Only whether ParseListenAddress accepts the text counts; the parsed address is discarded.
    ListenAddress address{};
    return !text.empty() && ParseListenAddress(text, 0, address);
}

bool LoadWebAccessSettings(WebAccessSettings& settings, std::string& error) {
    // Reset first, so that an absent file, which returns at once, leaves the defaults rather than
    // earlier values.
    settings = WebAccessSettings{};
    std::string text;
    const FileCheck file = ReadSettingsFile(kWebSettingsFile, text);
    if (file.status == FileStatus::Absent)
        return true;
    if (file.status == FileStatus::Unreadable) {
        error = file.reason;
        return false;
    }
    return ParseWebAccessSettings(text, settings, error);
}

}  // namespace

bool ParseWebAccessSettings(std::string_view text, WebAccessSettings& settings,
                            std::string& error) {
    const auto take = [&settings](std::string_view key, std::string_view value) {
        bool valid = true;
        if (key == "listen") {
            valid = IsListenAddress(value);
            // listen is stored before its check is acted on, so a refused value is still in
            // settings when parsing fails.
            settings.listen = value;
        } else if (key == "allowed_hosts") {
            valid = ParseHostList(value, settings.allowedHosts);
        } else {
            // Any other key goes back to ParseSettingsText as UnknownKey, and ParseSettingsText
            // decides what becomes of it.
            return SettingLine::UnknownKey;
        }
        return valid ? SettingLine::Taken : SettingLine::Refused;
    };
    return ParseSettingsText(text, take, error);
}

bool PrepareWebAccess(const DaemonOptions& options, WebOptions& web, std::string& error) {
    WebAccessSettings settings;
    if (!LoadWebAccessSettings(settings, error)) {
        // Prefixes the file name, giving "NAME (reason)", so the logged error says which file was
        // at fault.
        error = std::string(kWebSettingsFile) + " (" + error + ")";
        return false;
    }
    // An empty --listen falls back to the file's listen, which may itself be empty.
    web.bindAddress = options.listenAddress.empty() ? settings.listen : options.listenAddress;
    web.allowedHosts = std::move(settings.allowedHosts);
    return true;
}

}  // namespace vantrel
