/*
 * Converts the wireless LAN block between its register image and the LanConfig fields the dialog
 * edits, and maps dialog list positions to channel numbers. Each address takes two registers with
 * its first octet in the high byte, while texts pack two characters per register, low byte first.
 * Decoding empties texts that break their character rules and replaces unknown channels with the
 * default. Encoding starts from zeroed registers, so every register without a field stays 0. The
 * buffer helpers only move words between the request buffer and the register array.
 */
#include "io/lan_config.h"

#include <algorithm>
#include <cstdio>

#include "io/request_buffer.h"

namespace vantrel {

namespace {

// Offsets of the fields within the block, in registers.
constexpr size_t kAddressAt = 0;
constexpr size_t kMaskAt = 2;
constexpr size_t kGatewayAt = 4;
constexpr size_t kPortAt = 6;
constexpr size_t kModeAt = 7;
constexpr size_t kChannelAt = 8;
constexpr size_t kDhcpServerAt = 9;
constexpr size_t kDhcpStartAt = 10;
// The SSID field is 16 registers (32 bytes, registers 14..29) and the key is 32 registers (64
// bytes, registers 30..61), so each ends where the next field begins.
constexpr size_t kSsidAt = 14;
constexpr size_t kKeyAt = 30;
constexpr size_t kSecurityAt = 62;

// A channel's index in this array is its position in the dialog list. Index 5 holds the default
// channel 6.
constexpr std::array<int32_t, kLanChannelCount> kChannels = {1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                             10, 11, 12, 13, 36, 40, 44, 48};

Ipv4Octets GetAddress(const LanBlockRegisters& regs, size_t at) {
    // Example: registers 0xC0A8 and 0x0101 give 192.168.1.1.
    return {static_cast<uint8_t>(regs[at] >> 8), static_cast<uint8_t>(regs[at] & 0xFF),
            static_cast<uint8_t>(regs[at + 1] >> 8), static_cast<uint8_t>(regs[at + 1] & 0xFF)};
}

void PutAddress(LanBlockRegisters& regs, size_t at, const Ipv4Octets& octets) {
    regs[at] = static_cast<uint16_t>(octets[0] << 8 | octets[1]);
    regs[at + 1] = static_cast<uint16_t>(octets[2] << 8 | octets[3]);
}

// Text up to its first zero byte or the end of its field; the first character of each pair
// lies in the low byte of its register.
std::string GetText(const LanBlockRegisters& regs, size_t at, size_t bytes) {
    std::string text;
    for (size_t i = 0; i < bytes; ++i) {
        const uint16_t reg = regs[at + i / 2];
        // Even byte indices read the low byte. For i = 3 the character is the high byte of
        // register at + 1.
        const char c = static_cast<char>(i % 2 == 0 ? reg & 0xFF : reg >> 8);
        // A zero byte ends the text early. Without one the whole field is taken, so a 32-character
        // SSID needs no terminator.
        if (c == '\0') {
            break;
        }
        text.push_back(c);
    }
    return text;
}

void PutText(LanBlockRegisters& regs, size_t at, size_t bytes, const std::string& text) {
    // The whole field is rewritten and pairs past the end of the text become 0. Characters beyond
    // the field are dropped, so a 70-character key keeps its first 64.
    for (size_t i = 0; i < bytes; i += 2) {
        const uint8_t low = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        const uint8_t high = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
        regs[at + i / 2] = static_cast<uint16_t>(high << 8 | low);
    }
}

bool SsidCharacter(char c) {
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

bool KeyCharacter(char c) {
    // Bytes 128..255 fail this test whether char is signed (they are negative) or unsigned (they
    // exceed 126).
    return c >= 32 && c <= 126;
}

}  // namespace

LanConfig DecodeLanBlock(const LanBlockRegisters& regs) {
    LanConfig config;
    config.address = GetAddress(regs, kAddressAt);
    config.mask = GetAddress(regs, kMaskAt);
    config.gateway = GetAddress(regs, kGatewayAt);
    config.port = regs[kPortAt];
    config.mode = regs[kModeAt];
    // Going through the position normalises the number: 36 stays 36, while 14 or 0 become 6.
    config.channel = LanChannelAt(LanChannelPosition(regs[kChannelAt]));
    config.dhcpServer = regs[kDhcpServerAt];
    config.dhcpStart = GetAddress(regs, kDhcpStartAt);
    config.ssid = GetText(regs, kSsidAt, kLanSsidBytes);
    // A single bad character empties the whole text rather than trimming it. The key is handled
    // the same way below.
    if (!std::ranges::all_of(config.ssid, SsidCharacter)) {
        config.ssid.clear();
    }
    config.key = GetText(regs, kKeyAt, kLanKeyBytes);
    if (!std::ranges::all_of(config.key, KeyCharacter)) {
        config.key.clear();
    }
    config.security = regs[kSecurityAt];
    return config;
}

LanBlockRegisters EncodeLanBlock(const LanConfig& config) {
    LanBlockRegisters regs{};
    PutAddress(regs, kAddressAt, config.address);
    PutAddress(regs, kMaskAt, config.mask);
    PutAddress(regs, kGatewayAt, config.gateway);
    regs[kPortAt] = config.port;
    regs[kModeAt] = config.mode;
    // The same normalisation as in decoding applies, so a channel that is not in the list is
    // written as 6.
    regs[kChannelAt] = static_cast<uint16_t>(LanChannelAt(LanChannelPosition(config.channel)));
    regs[kDhcpServerAt] = config.dhcpServer;
    PutAddress(regs, kDhcpStartAt, config.dhcpStart);
    PutText(regs, kSsidAt, kLanSsidBytes, config.ssid);
    PutText(regs, kKeyAt, kLanKeyBytes, config.key);
    regs[kSecurityAt] = 0;
    return regs;
}

LanBlockRegisters LanBlockFromBuffer(std::span<const uint8_t, kLanBlockBytes> buffer) {
    LanBlockRegisters regs{};
    // kLanBlockCount is kLanBlockBytes / 2, so the conversion stays within both the span and the
    // array.
    RegistersFromRequestBuffer(buffer.data(), regs.data(), kLanBlockCount);
    return regs;
}

void LanBlockToBuffer(const LanBlockRegisters& regs, std::span<uint8_t, kLanBlockBytes> buffer) {
    RegistersToRequestBuffer(regs.data(), buffer.data(), kLanBlockCount);
}

int32_t LanChannelAt(int32_t position) {
    // Negative or too large positions fall back to channel 6 instead of indexing outside
    // kChannels.
    return position >= 0 && position < kLanChannelCount ? kChannels[position] : kLanDefaultChannel;
}

int32_t LanChannelPosition(int32_t channel) {
    const auto found = std::ranges::find(kChannels, channel);
    // Channel 6 is in kChannels, so fallback is never end() and the result always lies in 0..16.
    const auto fallback = std::ranges::find(kChannels, kLanDefaultChannel);
    return static_cast<int32_t>((found != kChannels.end() ? found : fallback) - kChannels.begin());
}

std::string LanChannelLabel(int32_t position) {
    const int32_t channel = LanChannelAt(position);
    char label[16];
    // %2d pads one-digit channels with a space, and only channels up to 13 are labelled 2.4GHz.
    // For example, position 13 gives "36 (5GHz)", well within 16 bytes.
    std::snprintf(label, sizeof label, "%2d (%s)", channel, channel <= 13 ? "2.4GHz" : "5GHz");
    return label;
}

}  // namespace vantrel
