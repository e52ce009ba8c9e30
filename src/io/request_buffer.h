#pragma once

// Register values in a device request's buffer: register k in bytes 2k (low) and 2k + 1 (high),
// whatever the machine's byte order.

#include <cstdint>

namespace vantrel {

void RegistersFromRequestBuffer(const uint8_t* bytes, uint16_t* regs, int32_t count);
void RegistersToRequestBuffer(const uint16_t* regs, uint8_t* bytes, int32_t count);

}  // namespace vantrel
