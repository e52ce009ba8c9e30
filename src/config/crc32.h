#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace vantrel {

// Reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320, initial value 0xFFFFFFFF, final
// complement), fed incrementally. Multi-byte values are fed little-endian, so the byte image is
// the same on every compiler and padding never enters it.
class CCrc32 {
  public:
    void Bytes(const void* data, size_t size);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void F64(double value);
    template <typename E>
    requires std::is_enum_v<E>
    void Enum(E value) { U32(static_cast<uint32_t>(value)); }
    // A whole fixed text array, terminator and zero fill included.
    template <size_t N>
    void Text(const char (&text)[N]) {
        Bytes(text, N);
    }

    uint32_t Value() const { return ~state_; }

  private:
    uint32_t state_ = 0xFFFFFFFFu;
};

// CRC-32 of a byte block.
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace vantrel
