/*
 * Sorts a connection on the HTTPS port by the first byte its client sends, which is peeked so that
 * it stays in the socket. A TLS handshake record goes to CTlsContext::Accept. Anything else is
 * read as a plain HTTP head, answered with a 301 to the same host and path over HTTPS, and null is
 * returned. One deadline bounds the peek and the head read together.
 */
#include "web/https_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "web/http_response.h"
#include "web/socket_transport_posix.h"
#include "web/tls_session_openssl.h"

namespace vantrel {

namespace {

constexpr int32_t kHttpsPort = 443;
constexpr std::string_view kFallbackHost = "localhost";

// Whole milliseconds left until deadline; zero or negative once it has passed, which every caller
// treats as timed out.
std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
}

// The first byte the client sent, left in the socket; -1 when none came by deadline.
int PeekFirstByte(int32_t socket, std::chrono::steady_clock::time_point deadline) {
    // Loops because a wakeup can bring no byte: EINTR or EAGAIN retry with the time then left,
    // while 0 (the peer closed) or any other error gives -1.
    for (;;) {
        const auto left = Left(deadline);
        if (left.count() <= 0 || WaitForSocket(socket, POLLIN, left) <= 0)
            return -1;
        unsigned char byte = 0;
        const ssize_t count = recv(socket, &byte, 1, MSG_PEEK);
        if (count == 1)
            return byte;
        if (count == 0 || (errno != EINTR && errno != EAGAIN))
            return -1;
    }
}

// Reads a request head up to its empty line; false when it does not come by deadline.
bool ReadRequestHead(int32_t socket, std::chrono::steady_clock::time_point deadline,
                     std::string& head) {
    CSocketTransport plain(socket);
    std::array<char, kRedirectHeadSize> buffer;
    // Grows over several receives until the blank line arrives; a head that fills
    // kRedirectHeadSize bytes without it is given up.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (Left(deadline).count() <= 0 || head.size() >= buffer.size())
            return false;
        // Asks only for the room left, so head never passes buffer's size, and waits no longer
        // than both kSocketWait and the deadline allow.
        const int32_t received =
            plain.Receive(buffer.data(), static_cast<int32_t>(buffer.size() - head.size()),
                          std::min(kSocketWait, Left(deadline)));
        if (received <= 0)
            return false;
        head.append(buffer.data(), static_cast<size_t>(received));
    }
    return true;
}

bool IsHostText(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

// The Host header's value without its port; empty when the head has no usable one.
std::string_view HostOf(std::string_view head) {
    constexpr std::string_view kHost = "host:";
    // Starts at the first CRLF, so the request line is never read as a header; the first Host line
    // found decides, usable or not.
    for (size_t start = head.find("\r\n"); start != std::string_view::npos;
         start = head.find("\r\n", start + 2)) {
        const std::string_view line =
            head.substr(start + 2, head.find("\r\n", start + 2) - (start + 2));
        if (line.size() < kHost.size() ||
            !std::equal(kHost.begin(), kHost.end(), line.begin(),
                        [](char a, char b) { return a == std::tolower(b); }))
            continue;
        std::string_view host = line.substr(kHost.size());
        host.remove_prefix(std::min(host.find_first_not_of(" \t"), host.size()));
        host = host.substr(0, host.find_last_not_of(" \t") + 1);
        // An IPv6 address keeps its brackets; a port after the last colon outside them goes.
        const size_t bracket = host.rfind(']');
        const size_t colon = host.rfind(':');
        // For example "[::1]:8443" gives "[::1]", "[::1]" stays whole because its last colon lies
        // inside the brackets, and "example.org:80" gives "example.org".
        if (colon != std::string_view::npos &&
            (bracket == std::string_view::npos || colon > bracket))
            host = host.substr(0, colon);
        return IsHostText(host) ? host : std::string_view();
    }
    return {};
}

// The request target of the request line when it is a plain path; "/" otherwise.
std::string_view PathOf(std::string_view head) {
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return "/";
    std::string_view target = line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    // A control character or a blank would end the Location header or add one of its own.
    const bool printable = std::all_of(target.begin(), target.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != 0x7f;
    });
    return printable && target.starts_with('/') ? target : "/";
}

}  // namespace

std::string HttpsRedirectAnswer(std::string_view requestHead, int32_t port) {
    std::string_view host = HostOf(requestHead);
    if (host.empty())
        host = kFallbackHost;
    std::string location = "https://" + std::string(host);
    if (port != kHttpsPort)
        location += ":" + std::to_string(port);
    location += PathOf(requestHead);
    return "HTTP/1.0 301\r\nLocation: " + location + "\r\n" + std::string(kSecurityHeaderLines) +
           "Connection: close\r\n\r\n";
}

std::unique_ptr<CTransport> OpenHttpsConnection(const CTlsContext& tls, int32_t socket,
                                                int32_t port,
                                                std::chrono::steady_clock::time_point deadline) {
    const int first = PeekFirstByte(socket, deadline);
    if (first == kTlsHandshakeRecord)
        return tls.Accept(socket, deadline);
    std::string head;
    // Nothing is sent when no byte came by deadline or when the head did not complete by it.
    if (first >= 0 && ReadRequestHead(socket, deadline, head)) {
        const std::string answer = HttpsRedirectAnswer(head, port);
        // This send has a wait of kSocketWait of its own, beyond the deadline, and its result is
        // not checked: null is returned either way.
        CSocketTransport(socket).Send(answer.data(), static_cast<int32_t>(answer.size()),
                                      kSocketWait);
    }
    return nullptr;
}

}  // namespace vantrel
