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

int32_t CSocketTransport::Receive(char* buffer, int32_t capacity) {
    const int ready = WaitForSocket(socket_, POLLIN);
    if (ready <= 0)
        return ready;
    for (;;) {
        const ssize_t count = recv(socket_, buffer, static_cast<size_t>(capacity), 0);
        if (count < 0 && errno == EINTR)
            continue;
        return static_cast<int32_t>(count);
    }
}

int32_t CSocketTransport::Send(const char* data, int32_t length) {
    const int ready = WaitForSocket(socket_, POLLOUT);
    if (ready <= 0)
        return ready;
    for (;;) {
        const ssize_t count = send(socket_, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        return static_cast<int32_t>(count);
    }
}

int32_t CSocketTransport::SendPair(const char* first, int32_t firstLength, const char* second,
                                   int32_t secondLength) {
    const int ready = WaitForSocket(socket_, POLLOUT);
    if (ready <= 0)
        return ready;
    // Header and body in one write: two writes on a kept-alive connection meet Nagle's
    // algorithm and the peer's delayed acknowledgement and stall each answer by about 40 ms.
    iovec pieces[2] = {{const_cast<char*>(first), static_cast<size_t>(firstLength)},
                       {const_cast<char*>(second), static_cast<size_t>(secondLength)}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = secondLength > 0 ? 2 : 1;
    for (;;) {
        const ssize_t count = sendmsg(socket_, &message, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        return static_cast<int32_t>(count);
    }
}

}  // namespace vantrel
