/*
 * Implements the shared Modbus test helpers: a loopback listener whose accept queue is kept full
 * so that connects to it hang, a polling wait, sample taking, and a request transfer that posts a
 * request and then polls the channel's status. WaitForFreshSample and Transfer are both built on
 * WaitFor.
 */
#include "modbus_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace vantrel::test {

namespace {

// Longer than any reply limit of the links, so that a request always ends with its own result.
constexpr std::chrono::seconds kTransferPatience{40};

}  // namespace

BlackholeListener::BlackholeListener() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed sin_port lets the kernel choose a free port, which getsockname then reads back;
    // on any failure port_ stays 0 and ready_ stays false.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    // The first connection fills the queue of a backlog-0 listener; once it is established,
    // further handshakes are left unanswered. A second filler makes sure.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so connect returns at once instead of waiting for the handshake.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), size);
        fillers_.push_back(filler);
    }
    // Ready only once the first filler's connection becomes writable (established) within 2 s; the
    // second filler's state is not checked.
    pollfd first{fillers_[0], POLLOUT, 0};
    ready_ = poll(&first, 1, 2000) == 1;
}

BlackholeListener::~BlackholeListener() {
    for (const int filler : fillers_) {
        close(filler);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it is evaluated at least once even with a
    // zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Sample Take(CIo& io) {
    Sample s;
    io.ReadInputs(s.fresh, s.ai, s.di);
    return s;
}

bool WaitForFreshSample(CIo& io, Sample& sample) {
    return WaitFor([&] {
        sample = Take(io);
        return sample.fresh[0] == 1;
    });
}

int32_t Transfer(CIo& io, const std::function<void()>& post, int32_t channel) {
    post();
    int32_t status = kRequestRead;
    // If the patience runs out, the last status read is returned, which may still be a pending
    // one.
    WaitFor(
        [&] {
            status = io.RequestStatus(channel);
            return status == kRequestDone || status == kRequestFailed;
        },
        kTransferPatience);
    return status;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::ranges::count(lines, text));
}

}  // namespace vantrel::test
