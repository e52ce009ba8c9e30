#pragma once

#include <cstdint>

namespace vantrel {

// Whether the web server could listen on a port, and why not.
enum class PortProbe { Free, InUse, Denied, Invalid, Failed };
const char* to_string(PortProbe probe);

// Binds a listening socket to the port on every IPv4 address, as the web server does, and
// closes it again: so that a new port is refused before it is saved, while the server still
// listens on the old one.
PortProbe ProbePort(int64_t port);

}  // namespace vantrel
