/*
 * Implements CTcpLink on POSIX sockets that are non-blocking from creation, with poll bounding
 * each wait by a time-out. Close is the one place the descriptor is released and reset to -1,
 * which IsOpen and the other methods test. A failed send or receive closes the link, so a caller
 * learns of the loss once and then sees it closed.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "collect/tcp_link.h"

namespace vantrel {
namespace {

constexpr size_t kReceiveChunk = 64 * 1024;

// Calls poll again when a signal interrupts it, with the full time-out each time. The result is
// true only when the socket became ready, so a time-out and a poll error both give false.
bool WaitFor(int socket, short events, std::chrono::milliseconds timeout) {
    pollfd entry{socket, events, 0};
    int result;
    do {
        result = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

}  // namespace

CTcpLink::~CTcpLink() {
    Close();
}

void CTcpLink::Close() {
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
}

bool CTcpLink::Connect(const std::string& host, const std::string& port,
                       std::chrono::milliseconds timeout, std::string& error) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int lookup = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        error = "cannot resolve " + host + ": " + gai_strerror(lookup);
        return false;
    }
    // Preset so that an empty address list still reports something. Each failed candidate
    // overwrites it, so the error returned is the one from the last address tried.
    error = "no address for " + host;
    // The loop stops at the first address that connects, because socket_ is set only then.
    for (addrinfo* address = addresses; address != nullptr && socket_ < 0;
         address = address->ai_next) {
        const int candidate =
            socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (candidate < 0) {
            error = std::strerror(errno);
            continue;
        }
        int result = connect(candidate, address->ai_addr, address->ai_addrlen);
        // When an in-progress connect becomes writable within the time-out, its outcome is read
        // from SO_ERROR and moved into errno so one path reports it. On a time-out, result stays
        // negative and errno still holds EINPROGRESS, which is reported as a time-out.
        if (result < 0 && errno == EINPROGRESS && WaitFor(candidate, POLLOUT, timeout)) {
            socklen_t length = sizeof result;
            getsockopt(candidate, SOL_SOCKET, SO_ERROR, &result, &length);
            errno = result;
        }
        if (result != 0) {
            error = errno == EINPROGRESS ? "connection timed out" : std::strerror(errno);
            close(candidate);
            continue;
        }
        const int on = 1;
        // Disables Nagle's algorithm so small writes go out at once.
        setsockopt(candidate, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        socket_ = candidate;
    }
    freeaddrinfo(addresses);
    return socket_ >= 0;
}

bool CTcpLink::Send(std::span<const uint8_t> bytes, std::string& error) {
    // Loops until every byte is out. A full send buffer or a signal waits up to 100 ms for room
    // and tries again. The call returns only when all bytes are sent or the link has been closed.
    while (!bytes.empty() && socket_ >= 0) {
        const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            WaitFor(socket_, POLLOUT, std::chrono::milliseconds(100));
        } else {
            error = sent == 0 ? "connection closed" : std::strerror(errno);
            Close();
        }
    }
    return socket_ >= 0;
}

bool CTcpLink::Receive(std::chrono::milliseconds timeout, std::vector<uint8_t>& into,
                       std::string& error) {
    if (socket_ < 0) {
        error = "not connected";
        return false;
    }
    if (!WaitFor(socket_, POLLIN, timeout)) {
        return true;
    }
    while (true) {
        const size_t used = into.size();
        // Grows the buffer by one chunk, reads into the new tail and shrinks it back to what
        // arrived, so into keeps only received bytes. Reads repeat until the socket reports
        // EAGAIN, which ends the call with true.
        into.resize(used + kReceiveChunk);
        const ssize_t received = recv(socket_, into.data() + used, kReceiveChunk, 0);
        into.resize(used + (received > 0 ? static_cast<size_t>(received) : 0));
        if (received > 0) {
            continue;
        }
        if (received < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        // A zero-byte read means the peer closed its side.
        error = received == 0 ? "connection closed by the broker" : std::strerror(errno);
        Close();
        return false;
    }
}

}  // namespace vantrel
