/*
 * Moves register values to and from a request buffer byte by byte, low byte first, so the host
 * byte order never matters; the buffer must hold 2 × count bytes.
 */
#include "io/request_buffer.h"

namespace vantrel {

void RegistersFromRequestBuffer(const uint8_t* bytes, uint16_t* regs, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        // Example: bytes 0x34, 0x12 give register 0x1234.
        regs[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    }
}

void RegistersToRequestBuffer(const uint16_t* regs, uint8_t* bytes, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        bytes[2 * k] = static_cast<uint8_t>(regs[k] & 0xFF);
        bytes[2 * k + 1] = static_cast<uint8_t>(regs[k] >> 8);
    }
}

}  // namespace vantrel
