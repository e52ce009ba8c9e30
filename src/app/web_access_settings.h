#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct DaemonOptions;
struct WebOptions;

// Who may reach the web port, in a file of its own in the data folder beside https.conf.
inline constexpr std::string_view kWebSettingsFile = "web.conf";

struct WebAccessSettings {
    // An IPv4 or IPv6 literal to listen on; empty: every address.
    std::string listen;
    // Host names requests may name besides IP literals, localhost and the machine's own name
    // (the names under which users reach the recorder, as a reverse proxy or DNS gives them).
    std::vector<std::string> allowedHosts;
};

// Reads the "key = value" text of web.conf (keys listen, allowed_hosts with names separated
// by commas). False with the first fault in error.
bool ParseWebAccessSettings(std::string_view text, WebAccessSettings& settings, std::string& error);

// web.conf of the data folder; a missing file gives the defaults, one that exists but cannot be
// read or parsed is an error. --listen overrides its listen key. Fills web's address and host
// names; false with the reason in error.
bool PrepareWebAccess(const DaemonOptions& options, WebOptions& web, std::string& error);

}  // namespace vantrel
