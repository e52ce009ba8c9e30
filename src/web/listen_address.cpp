/*
 * Turns the configured listen text and port into a socket address for bind: an IPv4 or IPv6
 * literal, or for empty text the IPv6 any-address marked dual-stack.
 */
#include "web/listen_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace vantrel {

ListenAddress AnyIpv4Address(int32_t port) {
    ListenAddress result{};
    auto& v4 = reinterpret_cast<sockaddr_in&>(result.address);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    v4.sin_addr.s_addr = htonl(INADDR_ANY);
    result.length = sizeof v4;
    return result;
}

bool ParseListenAddress(std::string_view text, int32_t port, ListenAddress& result) {
    // result is zeroed first so a false return leaves nothing half-filled; port 0 passes the range
    // check.
    result = ListenAddress{};
    if (port < 0 || port > 65535)
        return false;
    const auto wirePort = htons(static_cast<uint16_t>(port));
    if (text.empty()) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(result.address);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = wirePort;
        v6.sin6_addr = in6addr_any;
        result.length = sizeof v6;
        result.dualStack = true;
        return true;
    }
    // A bracketed IPv6 literal, as it is written beside a port in a URL.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // Copied because inet_pton needs a zero-terminated string, which a string_view does not
    // promise.
    const std::string literal(text);
    auto& v4 = reinterpret_cast<sockaddr_in&>(result.address);
    if (inet_pton(AF_INET, literal.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = wirePort;
        result.length = sizeof v4;
        return true;
    }
    // Cleared again before the IPv6 attempt, which writes into the same storage as the IPv4 one.
    result = ListenAddress{};
    auto& v6 = reinterpret_cast<sockaddr_in6&>(result.address);
    if (inet_pton(AF_INET6, literal.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = wirePort;
        result.length = sizeof v6;
        return true;
    }
    return false;
}

}  // namespace vantrel
