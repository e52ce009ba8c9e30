#include "publish/publish_settings.h"

#include <unistd.h>

#include <charconv>

#include "storage/log.h"
#include "storage/settings_text.h"
#include "storage/whole_file.h"

namespace vantrel {
namespace {

constexpr int32_t kMqttPort = 1883;
constexpr int32_t kMqttsPort = 8883;
// MQTT topics may not hold these; a recorder id or prefix with them would be refused by the
// broker or read as a wildcard by subscribers.
constexpr std::string_view kTopicUnsafe = "+#";

// Accepts only the exact texts to_string gives, so "100ms" selects Tick; rate is left alone when
// nothing matches.
bool ParseRate(std::string_view value, SampleRate& rate) {
    for (SampleRate candidate : {SampleRate::Off, SampleRate::Storing, SampleRate::Tick}) {
        if (value == to_string(candidate)) {
            rate = candidate;
            return true;
        }
    }
    return false;
}

const char* OnOff(bool value) {
    return value ? "on" : "off";
}

// The recorder id is one topic level and must not hold '/', while the prefix may span several
// levels and so may hold it.
bool TopicLevelSafe(std::string_view text, bool slashAllowed) {
    if (text.find_first_of(kTopicUnsafe) != std::string_view::npos) {
        return false;
    }
    return slashAllowed || text.find('/') == std::string_view::npos;
}

std::string HostName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so the name stays terminated
    // even when gethostname cuts it short.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "recorder";
    }
    return name;
}

}  // namespace

const char* to_string(SampleRate rate) {
    switch (rate) {
        case SampleRate::Off:
            return "off";
        case SampleRate::Storing:
            return "storing";
        case SampleRate::Tick:
            return "100ms";
    }
    // An out-of-range enum value is written as "off".
    return "off";
}

bool ParseBrokerUrl(std::string_view url, BrokerAddress& address) {
    BrokerAddress parsed;
    if (url.starts_with("mqtt://")) {
        url.remove_prefix(7);
        parsed.port = kMqttPort;
    } else if (url.starts_with("mqtts://")) {
        url.remove_prefix(8);
        parsed.tls = true;
        parsed.port = kMqttsPort;
    } else {
        return false;
    }
    if (!url.empty() && url.back() == '/') {
        url.remove_suffix(1);
    }
    std::string_view host = url;
    // A bracketed host may itself hold colons, so its end is found at ']' and anything after it
    // must be empty or start a port.
    if (url.starts_with('[')) {
        const size_t close = url.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = url.substr(1, close - 1);
        url.remove_prefix(close + 1);
        if (!url.empty() && url.front() != ':') {
            return false;
        }
    } else {
        const size_t colon = url.find(':');
        host = url.substr(0, colon);
        // Without a colon nothing is left for a port and the scheme's default stays.
        url = colon == std::string_view::npos ? std::string_view{} : url.substr(colon);
    }
    if (!url.empty()) {
        // Drops the ':'; "host:" leaves an empty port, which is refused, as are signs, trailing
        // text and values outside 1..65535.
        const std::string_view port = url.substr(1);
        int32_t value = 0;
        const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() ||
            value < 1 || value > 65535) {
            return false;
        }
        parsed.port = value;
    }
    // Refuses an empty host and one holding a path, user part, query or space, such as "user@host"
    // or "host/path".
    if (host.empty() || host.find_first_of("/@? ") != std::string_view::npos) {
        return false;
    }
    parsed.host = std::string(host);
    address = parsed;
    return true;
}

// Writes every key, empty values included, so a file saved here parses back to the same settings.
std::string PublishSettingsText(const PublishSettings& settings) {
    std::string text = "# Vantrel publisher settings (see docs/mqtt-payload.md)\n";
    const auto line = [&text](std::string_view key, std::string_view value) {
        text.append(key).append(" = ").append(value).append("\n");
    };
    line("enabled", OnOff(settings.enabled));
    line("url", settings.url);
    line("ca_file", settings.caFile);
    line("recorder", settings.recorder);
    line("user", settings.user);
    line("password", settings.password);
    line("prefix", settings.prefix);
    line("samples", to_string(settings.samples));
    line("events", OnOff(settings.events));
    line("reports", OnOff(settings.reports));
    line("spool_bytes", std::to_string(settings.spoolBytes));
    return text;
}

bool ParsePublishSettings(std::string_view text, PublishSettings& settings, std::string& error) {
    const auto take = [&settings](std::string_view key, std::string_view value) {
        bool valid = true;
        if (key == "enabled") {
            valid = ParseSwitch(value, settings.enabled);
        } else if (key == "url") {
            settings.url = value;
        } else if (key == "ca_file") {
            settings.caFile = value;
        } else if (key == "recorder") {
            settings.recorder = value;
        } else if (key == "user") {
            settings.user = value;
        } else if (key == "password") {
            settings.password = value;
        } else if (key == "prefix") {
            settings.prefix = value;
        } else if (key == "samples") {
            valid = ParseRate(value, settings.samples);
        } else if (key == "events") {
            valid = ParseSwitch(value, settings.events);
        } else if (key == "reports") {
            valid = ParseSwitch(value, settings.reports);
        } else if (key == "spool_bytes") {
            // Only a whole decimal number of at least kMinSpoolBytes is taken; "2M" or "" is
            // refused.
            const auto result =
                std::from_chars(value.data(), value.data() + value.size(), settings.spoolBytes);
            valid = !value.empty() && result.ec == std::errc() &&
                    result.ptr == value.data() + value.size() &&
                    settings.spoolBytes >= kMinSpoolBytes;
        } else {
            return SettingLine::UnknownKey;
        }
        return valid ? SettingLine::Taken : SettingLine::Refused;
    };
    // The lambda marks keys it does not know as UnknownKey and refused values as Refused, so the
    // shared reader decides how those lines end parsing.
    return ParseSettingsText(text, take, error);
}

bool LoadPublishSettings(PublishSettings& settings, std::string& fault) {
    // Starts from the defaults so that keys missing from the file keep their default values.
    settings = PublishSettings{};
    fault.clear();
    std::string text;
    const FileCheck file = ReadSettingsFile(kPublishSettingsFile, text);
    // The error starts as the file check's reason and ParsePublishSettings adds to it only when
    // the file could be read, so a single emptiness test covers both reading and parsing faults.
    std::string error = file.reason;
    if (file.status == FileStatus::Readable) {
        ParsePublishSettings(text, settings, error);
    }
    if (!error.empty()) {
        fault = std::string(kPublishSettingsFile) + " (" + error + ")";
        Log("ERROR: " + fault);
        // Throws away what was read before the fault, so a half-read file never drives publishing.
        settings = PublishSettings{};
        return false;
    }
    if (settings.recorder.empty()) {
        // Filled in after parsing, so an empty "recorder =" line also gets the host name.
        settings.recorder = HostName();
    }
    return true;
}

bool SavePublishSettings(const PublishSettings& settings) {
    const std::string text = PublishSettingsText(settings);
    // Any negative result from the write counts as failure.
    return WriteWholeFile(kPublishSettingsFile, text.data(), static_cast<int64_t>(text.size()),
                          FileVisibility::OwnerOnly) >= 0;
}

// Returns the first fault it meets, in the order URL, recorder id, prefix, so the status shows one
// reason at a time.
std::string PublishSettingsFault(const PublishSettings& settings) {
    BrokerAddress address;
    if (!ParseBrokerUrl(settings.url, address)) {
        return "broker URL \"" + settings.url +
               "\" is not mqtt://host[:port] or mqtts://host[:port]";
    }
    if (settings.recorder.empty() || !TopicLevelSafe(settings.recorder, false)) {
        return "recorder id \"" + settings.recorder + "\" is empty or holds / + #";
    }
    if (settings.prefix.empty() || !TopicLevelSafe(settings.prefix, true)) {
        return "topic prefix \"" + settings.prefix + "\" is empty or holds + #";
    }
    return {};
}

}  // namespace vantrel
