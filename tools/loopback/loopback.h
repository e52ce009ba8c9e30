#pragma once

#include <cstdint>

namespace vantrel {

// A TCP port on 127.0.0.1 that was free a moment ago; 0 when none could be had.
int32_t FreeLoopbackPort();
// Whether something accepts connections on 127.0.0.1:port.
bool AcceptsOnLoopback(int32_t port);

}  // namespace vantrel
