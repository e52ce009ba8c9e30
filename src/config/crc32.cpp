/*
 * Computes the reflected CRC-32 with a 256-entry table built at compile time. Bytes folds each
 * byte into the running state, and the typed feeders split values into little-endian bytes before
 * calling it. Crc32 runs one instance over a block and returns the complemented result.
 */
#include "config/crc32.h"

#include <array>

namespace vantrel {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

void CCrc32::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = state_;
    for (size_t i = 0; i < size; ++i)
        c = kTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    state_ = c;
}

void CCrc32::U16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Bytes(bytes, sizeof bytes);
}

void CCrc32::U32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Bytes(bytes, sizeof bytes);
}

void CCrc32::F64(double value) {
    // The double's bit pattern is fed low half first, so 0.0 and -0.0 give different values.
    const auto bits = std::bit_cast<uint64_t>(value);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    CCrc32 crc;
    crc.Bytes(bytes.data(), bytes.size());
    return crc.Value();
}

}  // namespace vantrel
