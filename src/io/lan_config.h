#pragma once

// The wireless LAN configuration block of a SELDEN unit (registers 2001..2063) as the wireless
// LAN dialog edits it, and its register packing.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "io/io.h"

namespace vantrel {

inline constexpr size_t kLanBlockBytes = kLanConfigBytes;
inline constexpr int32_t kLanBlockCount = kLanConfigBytes / 2;
inline constexpr size_t kLanSsidBytes = 32;
inline constexpr size_t kLanKeyBytes = 64;
inline constexpr int32_t kLanDefaultChannel = 6;  // shown for channel numbers not in the list
inline constexpr int32_t kLanChannelCount = 17;   // 1..13 (2.4 GHz), 36, 40, 44, 48 (5 GHz)

using LanBlockRegisters = std::array<uint16_t, kLanBlockCount>;
using Ipv4Octets = std::array<uint8_t, 4>;

struct LanConfig {
    Ipv4Octets address{};
    Ipv4Octets mask{};
    Ipv4Octets gateway{};
    uint16_t port = 0;
    uint16_t mode = 0;  // 0 access point ("AP"), 1 station ("ST")
    int32_t channel = kLanDefaultChannel;
    uint16_t dhcpServer = 0;  // 0 enabled, 1 disabled
    Ipv4Octets dhcpStart{};
    std::string ssid;       // letters, digits, '-' and '_' only, at most 32
    std::string key;        // printable ASCII, at most 64
    uint16_t security = 0;  // 0 "WPA2-PSK(AES)", the only value written
};

// What the dialog shows: an SSID or key that breaks its character rules reads as empty, and a
// channel number outside the list as channel 6.
LanConfig DecodeLanBlock(const LanBlockRegisters& regs);
// The whole block rebuilt: reserved registers and security 0, texts zero-padded (an SSID of 32
// characters fills its field without a terminating zero). Texts longer than their field are cut.
LanBlockRegisters EncodeLanBlock(const LanConfig& config);

// The block in a request buffer (register k in bytes 2k, low, and 2k + 1, high) and back.
LanBlockRegisters LanBlockFromBuffer(std::span<const uint8_t, kLanBlockBytes> buffer);
void LanBlockToBuffer(const LanBlockRegisters& regs, std::span<uint8_t, kLanBlockBytes> buffer);

// Channel list of the dialog: position 0..16 <-> channel number.
int32_t LanChannelAt(int32_t position);         // positions outside the list give channel 6
int32_t LanChannelPosition(int32_t channel);    // unknown channels give the position of channel 6
std::string LanChannelLabel(int32_t position);  // " 1 (2.4GHz)" .. "48 (5GHz)"

}  // namespace vantrel
