#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string_view>

namespace vantrel {

// Where the web port listens: an IPv4 or IPv6 literal ("192.0.2.7", "::1", "[::1]"), or empty
// for every address, IPv6 included where the system has it.
struct ListenAddress {
    sockaddr_storage address;
    socklen_t length;
    // An IPv6 socket that also takes IPv4 clients (as IPv4-mapped addresses): the "every
    // address" listener.
    bool dualStack;
};

// False when text is neither empty nor an IP literal.
bool ParseListenAddress(std::string_view text, int32_t port, ListenAddress& result);

// The IPv4 form of every address, for a system without IPv6.
ListenAddress AnyIpv4Address(int32_t port);

}  // namespace vantrel
