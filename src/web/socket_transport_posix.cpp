#include "web/socket_transport_posix.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace vantrel {

int WaitForSocket(int32_t socket, short events, std::chrono::milliseconds wait) {
    pollfd entry{socket, events, 0};
    for (;;) {
        const int result = poll(&entry, 1, static_cast<int>(wait.count()));
        if (result < 0 && errno == EINTR)
            continue;
        return result < 0 ? -1 : result;
    }
}

namespace {

// Sends never block: a socket that cannot take more is waited for with WaitForSocket.
constexpr int kSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;

// Runs a non-blocking receive or send at once and waits for the socket to become ready only
// when it is not: a request usually waits in the socket already, and a socket nearly always has
// room, so most transfers take one system call instead of a wait and the transfer. Returns the
// count, 0 on a time-out, -1 on failure or, for a receive, when the peer closed.
template <typename Transfer>
int32_t TransferWhenReady(int32_t socket, short events, std::chrono::milliseconds wait,
                          Transfer transfer) {
    bool waited = false;
    for (;;) {
        const ssize_t count = transfer();
        if (count > 0)
            return static_cast<int32_t>(count);
        if (count == 0)
            return events == POLLIN ? -1 : 0;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || waited)
            return -1;
        const int ready = WaitForSocket(socket, events, wait);
        if (ready <= 0)
            return ready;
        waited = true;
    }
}

}  // namespace

int32_t CSocketTransport::Receive(char* buffer, int32_t capacity, std::chrono::milliseconds wait) {
    return TransferWhenReady(socket_, POLLIN, wait, [&] {
        return recv(socket_, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT);
    });
}

int32_t CSocketTransport::Send(const char* data, int32_t length, std::chrono::milliseconds wait) {
    return TransferWhenReady(socket_, POLLOUT, wait, [&] {
        return send(socket_, data, static_cast<size_t>(length), kSendFlags);
    });
}

int32_t CSocketTransport::SendPair(const char* first, int32_t firstLength, const char* second,
                                   int32_t secondLength, std::chrono::milliseconds wait) {
    // Header and body in one write: two writes on a kept-alive connection meet Nagle's
    // algorithm and the peer's delayed acknowledgement and stall each answer by about 40 ms.
    iovec pieces[2] = {{const_cast<char*>(first), static_cast<size_t>(firstLength)},
                       {const_cast<char*>(second), static_cast<size_t>(secondLength)}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = secondLength > 0 ? 2 : 1;
    return TransferWhenReady(socket_, POLLOUT, wait,
                             [&] { return sendmsg(socket_, &message, kSendFlags); });
}

}  // namespace vantrel
