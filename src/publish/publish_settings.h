#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// The publisher's own settings file in the data folder. It holds the broker password, so it is
// written owner-only; config.xml never sees any of it.
inline constexpr std::string_view kPublishSettingsFile = "publish.conf";
// 1 GiB: hours of samples at 100 ms with a full channel list in every message.
inline constexpr int64_t kDefaultSpoolBytes = int64_t{1} << 30;
// Below this a spool could not hold one segment's worth of messages.
inline constexpr int64_t kMinSpoolBytes = int64_t{1} << 20;
inline constexpr std::string_view kDefaultTopicPrefix = "vantrel";

// How often samples are published.
enum class SampleRate { Off, Storing, Tick };
const char* to_string(SampleRate rate);

struct PublishSettings {
    bool enabled = false;
    std::string url;     // mqtt://host[:port] or mqtts://host[:port]
    std::string caFile;  // trusted CA certificates for mqtts://; empty: the system's
    std::string recorder;
    std::string user;
    std::string password;
    std::string prefix{kDefaultTopicPrefix};
    SampleRate samples = SampleRate::Storing;
    bool events = true;
    bool reports = true;
    int64_t spoolBytes = kDefaultSpoolBytes;
};

// A broker address taken apart.
struct BrokerAddress {
    bool tls = false;
    std::string host;
    int32_t port = 0;
};

// Splits mqtt:// and mqtts:// URLs; the port defaults to 1883 and 8883. False for anything else.
bool ParseBrokerUrl(std::string_view url, BrokerAddress& address);

// The settings in the text form of publish.conf: "key = value" lines, "#" comments.
std::string PublishSettingsText(const PublishSettings& settings);
// Reads that text. False with the first fault in error (line number and reason); settings then
// holds what was read before it.
bool ParsePublishSettings(std::string_view text, PublishSettings& settings, std::string& error);

// publish.conf of the data folder. A missing file gives the defaults (publishing off) and true;
// a file that is there but cannot be read or does not parse logs "ERROR: publish.conf
// (reason)", gives the defaults and false with "publish.conf (reason)" in fault: publishing is
// then held off, never run on what could be read.
bool LoadPublishSettings(PublishSettings& settings, std::string& fault);
// Replaces publish.conf atomically, readable by the owner only.
bool SavePublishSettings(const PublishSettings& settings);

// Why the settings cannot be used to publish; empty when they can.
std::string PublishSettingsFault(const PublishSettings& settings);

}  // namespace vantrel
