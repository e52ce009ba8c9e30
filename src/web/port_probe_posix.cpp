/*
 * Tests whether the web server could listen on a port by binding a throwaway IPv4 socket to it and
 * closing it, mapping a bind error to a PortProbe value; to_string gives each value's text for
 * messages.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "web/port_probe.h"

namespace vantrel {

const char* to_string(PortProbe probe) {
    switch (probe) {
        case PortProbe::Free:
            return "free";
        case PortProbe::InUse:
            return "in use";
        case PortProbe::Denied:
            return "permission denied";
        case PortProbe::Invalid:
            return "not a port";
        case PortProbe::Failed:
            return "no socket";
    }
    return "?";
}

PortProbe ProbePort(int64_t port) {
    // Port 0 is refused here, since binding it would succeed on whatever port the system picks.
    if (port < 1 || port > 65535)
        return PortProbe::Invalid;
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return PortProbe::Failed;
    // As the listener sets it: connections of an earlier server in TIME_WAIT do not count.
    const int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    PortProbe result = PortProbe::Free;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // errno is read right after the failing bind, before close can change it; EACCES and EPERM
        // both count as Denied, any other error as Failed.
        result = errno == EADDRINUSE                 ? PortProbe::InUse
                 : errno == EACCES || errno == EPERM ? PortProbe::Denied
                                                     : PortProbe::Failed;
    }
    close(probe);
    return result;
}

}  // namespace vantrel
