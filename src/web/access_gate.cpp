/*
 * Decides whether a web request may go on, and refuses it otherwise. A client off this machine is
 * refused while the built-in login is in force, as is a Host that does not name the recorder.
 * Wrong logins are paced through a CLoginThrottle keyed by the client's address, or its /64
 * network for IPv6. The peer address is parsed only when a check needs it. BuildRefusal turns a
 * refusing answer into a whole HTTP response that closes the connection.
 */
#include "web/access_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>

#include "config/built_in_login.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"
#include "web/host_check.h"

namespace vantrel {

namespace {

constexpr uint8_t kIpv4LoopbackNetwork = 127;
// Bytes of an IPv6 address that name its /64 network.
constexpr size_t kIpv6NetworkBytes = 8;

// When inet_ntop fails, the result is an empty string, never a partial one.
std::string AddressText(int family, const void* bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(family, bytes, text, sizeof text) != nullptr ? text : "";
}

ClientAddress FromIpv4(const in_addr& address) {
    ClientAddress client;
    // The first byte in network order is the top octet, so any 127.x.x.x address counts as
    // loopback.
    client.loopback = reinterpret_cast<const uint8_t*>(&address)[0] == kIpv4LoopbackNetwork;
    client.text = AddressText(AF_INET, &address);
    // IPv4 failures are counted per single address.
    client.key = client.text;
    return client;
}

}  // namespace

bool IsBuiltInLogin(const WebSettings& web) {
    const std::string_view login = TextOf(web.LOGIN);
    return login.empty() ||
           (login == kBuiltInWebLogin && TextOf(web.PASSWORD) == kBuiltInWebPassword);
}

ClientAddress ReadClientAddress(std::string_view peer) {
    const std::string text(peer);
    // Dotted IPv4 is tried first. Text that parses as neither family keeps itself as both text and
    // key, and is not loopback.
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return FromIpv4(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return {false, text, text};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        in_addr mapped{};
        // The last four bytes of ::ffff:a.b.c.d hold the IPv4 address, so a mapped client is
        // tested for loopback and counted as IPv4.
        std::copy_n(v6.s6_addr + 12, sizeof mapped, reinterpret_cast<uint8_t*>(&mapped));
        return FromIpv4(mapped);
    }
    ClientAddress client;
    client.loopback = IN6_IS_ADDR_LOOPBACK(&v6);
    client.text = AddressText(AF_INET6, &v6);
    in6_addr network{};
    // Only the first 8 bytes are copied and the rest stay zero. So 2001:db8:1:2:aa:bb:cc:dd gives
    // the key 2001:db8:1:2::/64.
    std::copy_n(v6.s6_addr, kIpv6NetworkBytes, network.s6_addr);
    client.key = AddressText(AF_INET6, &network) + "/64";
    return client;
}

CAccessGate::CAccessGate(std::vector<std::string> hostNames, CLoginThrottle::LogSink log)
    : hostNames_(std::move(hostNames)), throttle_(log) {}

AccessAnswer CAccessGate::Check(const AccessQuery& query, const WebSettings& web,
                                const std::function<std::string()>& peer) {
    ClientAddress client;
    bool clientRead = false;
    // Calls peer at most once, and only when a check needs the address. A request under a set
    // login that passes the Host check and is authorised never reads it.
    const auto readClient = [&]() -> const ClientAddress& {
        if (!clientRead) {
            client = ReadClientAddress(peer());
            clientRead = true;
        }
        return client;
    };
    if (IsBuiltInLogin(web) && !readClient().loopback)
        return {403, kBuiltInLoginRefusal, {}, 0};
    // Without a Host (HTTP/1.0), or with an empty one, no name is claimed to rebind.
    const bool hostNamed = query.hostLines > 1 || !query.host.empty();
    // More than one Host header is refused even when each value would be accepted.
    if (hostNamed && (query.hostLines > 1 || !IsAcceptedHost(query.host, hostNames_)))
        return {421, kUnknownHostRefusal, {}, 0};
    if (query.authorised)
        return {0, {}, {}, 0};
    // A request without credentials is a browser's first, asking for the login dialog.
    if (!query.credentialsGiven)
        return {401, {}, {}, 0};
    // Failed records this failure and returns the wait the client's failures have earned.
    const std::chrono::milliseconds wait = throttle_.Failed(readClient().key, query.now);
    // The wait is served only if it ends by the head deadline. With 2 s left and a 3.2 s wait, the
    // answer is 429 with Retry-After 4; ceil rounds up so the client is not told to come back
    // early.
    if (query.now + wait <= query.headDeadline)
        return {401, {}, wait, 0};
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait);
    return {429, kThrottledRefusal, {}, static_cast<int32_t>(seconds.count())};
}

int32_t BuildRefusal(std::span<char> text, const AccessAnswer& answer) {
    char retry[48] = "";
    if (answer.retryAfter > 0)
        std::snprintf(retry, sizeof retry, "Retry-After: %d\r\n", answer.retryAfter);
    // Content-Length counts the text plus the newline written after it.
    const int written = std::snprintf(
        text.data(), text.size(),
        "HTTP/1.1 %d\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\n"
        "Connection: close\r\nCache-Control: no-store\r\n%s\r\n%.*s\n",
        answer.status, answer.text.size() + 1, retry, static_cast<int>(answer.text.size()),
        answer.text.data());
    // snprintf returns the untruncated length, so the result is clamped to what the buffer holds
    // less its terminating zero; a negative result becomes 0.
    return std::clamp(written, 0, static_cast<int>(text.size()) - 1);
}

}  // namespace vantrel
