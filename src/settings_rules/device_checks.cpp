/*
 * Validates the device setup dialogs and returns the first field that breaks its rule as a fault
 * with that field's path and label: the AI adjustment's offset and gain, then the wireless LAN
 * form's port, SSID, key and four dotted addresses.
 */
#include "settings_rules/device_checks.h"

#include <algorithm>
#include <charconv>

#include "settings_rules/field_rules.h"
#include "settings_rules/message_tables.h"
#include "settings_rules/rule_helpers.h"
#include "settings_rules/text_rules.h"

namespace vantrel {

namespace {

constexpr int kOctets = 4;
constexpr unsigned kOctetMax = 255;
constexpr size_t kOctetDigits = 3;

}  // namespace

bool IsIpv4Text(std::string_view text) {
    for (int part = 0; part < kOctets; ++part) {
        // The first three parts end at the next dot and the fourth takes all that is left, so
        // "1.2.3.4.5" fails when "4.5" does not parse whole.
        const size_t end = part + 1 < kOctets ? text.find('.') : text.size();
        if (end == std::string_view::npos)
            return false;
        const std::string_view digits = text.substr(0, end);
        unsigned value = 0;
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Each part needs one to three digits, all consumed, with a value of at most 255: "256",
        // "" and "+1" are refused, while "001" passes.
        if (digits.empty() || digits.size() > kOctetDigits || parsed.ec != std::errc() ||
            parsed.ptr != digits.data() + digits.size() || value > kOctetMax) {
            return false;
        }
        // For the last part, end is the text size, so end + 1 would pass the end; min keeps
        // remove_prefix in bounds.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

FaultResult AdjustmentFault(int64_t offset, int64_t gain, UiLanguage language) {
    if (!InRange(offset, field_rules::kAdjustment.range))
        return MakeFault("ADJUSTMENT/OFFSET", kAdjustmentOffsetLabel, language);
    if (!InRange(gain, field_rules::kAdjustment.range))
        return MakeFault("ADJUSTMENT/GAIN", kAdjustmentGainLabel, language);
    return std::nullopt;
}

FaultResult WirelessLanFault(const WirelessLanForm& form, UiLanguage language) {
    if (!InRange(form.port, field_rules::kWirelessPort.range))
        return MakeFault("WIRELESS_LAN/PORT", kWirelessPortLabel, language);
    if (!TextFollows(form.ssid, field_rules::kSsidChars, CharClass::Ssid))
        return MakeFault("WIRELESS_LAN/SSID", kWirelessSsidLabel, language);
    if (!TextFollows(form.key, field_rules::kKeyChars, CharClass::Ascii))
        return MakeFault("WIRELESS_LAN/KEY", kWirelessKeyLabel, language);
    // The table holds references to the form's strings and to the labels and lives only for this
    // call; its order is the order the addresses are checked.
    const struct {
        const std::string& text;
        const char* field;
        const Text& message;
    } addresses[] = {{form.address, "WIRELESS_LAN/ADDRESS", kWirelessAddressLabel},
                     {form.mask, "WIRELESS_LAN/MASK", kWirelessMaskLabel},
                     {form.gateway, "WIRELESS_LAN/GATEWAY", kWirelessGatewayLabel},
                     {form.dhcpStart, "WIRELESS_LAN/DHCP_START", kWirelessDhcpStartLabel}};
    for (const auto& address : addresses) {
        if (!IsIpv4Text(address.text))
            return MakeFault(address.field, address.message, language);
    }
    return std::nullopt;
}

}  // namespace vantrel
