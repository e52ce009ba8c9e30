#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings_rules/settings_fault.h"
#include "storage/user_profile.h"

namespace vantrel {

// Adjustment dialog: offset and gain of one AI, each within -500..500.
FaultResult AdjustmentFault(int64_t offset, int64_t gain, UiLanguage language);

// The wireless LAN setting form as typed: addresses as dotted text.
struct WirelessLanForm {
    std::string address;
    std::string mask;
    std::string gateway;
    int64_t port = 0;
    std::string dhcpStart;
    std::string ssid;
    std::string key;
};

// Wireless LAN setting dialog, in its order: the port, the SSID and the key, then the four
// addresses.
FaultResult WirelessLanFault(const WirelessLanForm& form, UiLanguage language);

// "%d.%d.%d.%d" with four decimal parts of 0..255.
bool IsIpv4Text(std::string_view text);

}  // namespace vantrel
