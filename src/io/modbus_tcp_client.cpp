/*
 * Carries Modbus TCP transactions over one IPv4 socket by filling CModbusClient's transport hooks.
 * Connect must come first, because it stores the unit index and the owner's run flag that every
 * later wait reads. BeginTransaction draws the next transaction identifier and drops stale input,
 * and BuildRequest and CheckReply stamp and match that identifier. SendFrame and ReceiveBytes move
 * the bytes, waiting through WaitReady.
 */
#include "io/modbus_tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>

#include "config/config_schema.h"
#include "storage/trace.h"

namespace vantrel {

namespace {

// WaitReady clamps each TIMEOUT setting into the schema's range before using it.
constexpr auto kMinTimeout = static_cast<int32_t>(schema::kTimeout.lower);
constexpr auto kMaxTimeout = static_cast<int32_t>(schema::kTimeout.upper);

// Toggles O_NONBLOCK and keeps the other status flags; returns false if either fcntl call fails.
bool SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 &&
           fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

CModbusTCPClient::CModbusTCPClient(TimeoutSource timeout, TimeSource now)
    : timeoutSource_(std::move(timeout)),
      now_(std::move(now)),
      transactions_(std::random_device{}()) {}

CModbusTCPClient::~CModbusTCPClient() {
    Close();
}

void CModbusTCPClient::Close() {
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_RDWR);
        close(socket_);
        socket_ = -1;
    }
    connected_ = false;
}

// Polls in steps of at most kWaitStep until the deadline, so a cleared run flag ends the wait
// within one step, and EINTR just polls again. Example: with a 3 s TIMEOUT and 2.9504 s left, the
// remainder rounds up to 2951 ms and poll waits 100 ms. Expiry, a stop or any other poll error
// returns false.
bool CModbusTCPClient::WaitReady(Readiness what) {
    const std::chrono::seconds timeout(
        std::clamp(timeoutSource_(unitIndex_), kMinTimeout, kMaxTimeout));
    const auto deadline = now_() + timeout;
    pollfd watch{socket_, static_cast<short>(what == Readiness::Read ? POLLIN : POLLOUT), 0};
    while (Running()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now_());
        if (left.count() <= 0) {
            return false;
        }
        const int ready = poll(&watch, 1, static_cast<int>(std::min(left, kWaitStep).count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

// Connects non-blocking so that the wait for the handshake goes through WaitReady, with its
// TIMEOUT and run flag, then restores blocking mode for the transfers. Any failed step closes the
// socket and returns false. A host name instead of a dotted IPv4 address fails at inet_pton.
bool CModbusTCPClient::Connect(const std::string& address, uint16_t port, int32_t index,
                               const std::atomic<int32_t>& flag) {
    Close();
    unitIndex_ = index;
    runFlag_ = &flag;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        return false;
    }
    const int off = 0;
    const int on = 1;
    // Turns keepalive off and Nagle's delay off; a failure here is only traced, not fatal.
    if (setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off) != 0) {
        Trace("ERROR: SO_KEEPALIVE\n");
    }
    if (setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        Trace("ERROR: TCP_NODELAY\n");
    }
    bool started =
        inet_pton(AF_INET, address.c_str(), &peer.sin_addr) == 1 && SetBlocking(socket_, false);
    // EINPROGRESS is the normal answer of a non-blocking connect; any other errno fails the
    // connect.
    if (started && ::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        started = errno == EINPROGRESS;
    }
    // Writable means the handshake ended either way; SO_ERROR below says whether it succeeded.
    started = started && SetBlocking(socket_, true) && WaitReady(Readiness::Write);
    int failure = 0;
    socklen_t size = sizeof failure;
    if (!started || getsockopt(socket_, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 ||
        failure != 0) {
        Close();
        return false;
    }
    connected_ = true;
    return true;
}

// Empties whatever already waits on the socket, so a late reply to an earlier transaction cannot
// be read as this one's. A zero-timeout poll never blocks, and the loop ends once nothing is
// pending.
void CModbusTCPClient::DiscardStale() {
    std::array<uint8_t, kStaleChunk> stale{};
    while (Running()) {
        pollfd watch{socket_, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0) {
            return;
        }
        const ssize_t n = recv(socket_, stale.data(), stale.size(), MSG_DONTWAIT);
        if (n <= 0) {
            return;  // a closed peer shows in the transaction itself
        }
        Trace("Gomi data...len=%d\n", static_cast<int>(n));
    }
}

// The counter advances even when there is no socket. Its low 16 bits are the identifier: counter
// 0x1FFFF gives 0xFFFF, and the next one gives 0x0000.
bool CModbusTCPClient::BeginTransaction() {
    transaction_ = static_cast<uint16_t>(transactions_ & 0xFFFF);
    ++transactions_;
    if (socket_ < 0) {
        return false;
    }
    DiscardStale();
    return true;
}

size_t CModbusTCPClient::BuildRequest(ModbusOp op, const uint16_t* values, int32_t reg,
                                      int32_t count, std::span<uint8_t> out) {
    return op == ModbusOp::Read ? BuildTcpReadRequest(out, transaction_, reg, count)
                                : BuildTcpWriteRequest(out, transaction_, values, reg, count);
}

ReplyVerdict CModbusTCPClient::CheckReply(ModbusOp op, std::span<const uint8_t> reply,
                                          int32_t count) const {
    return op == ModbusOp::Read ? CheckTcpReadReply(reply, transaction_, count)
                                : CheckTcpWriteReply(reply, transaction_);
}

// Loops over partial sends. MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE.
bool CModbusTCPClient::SendFrame(ModbusOp op, std::span<const uint8_t> frame) {
    size_t sent = 0;
    while (sent < frame.size()) {
        if (!WaitReady(Readiness::Write)) {
            break;
        }
        const ssize_t n = send(socket_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    if (sent != frame.size() && op == ModbusOp::Read) {
        Trace("Error SOCKET_snddata\n");
    }
    return sent == frame.size();
}

// Returns the bytes gathered before a time-out, a stop, a closed peer (recv returns 0) or an
// error, so the caller compares the result with length.
size_t CModbusTCPClient::Receive(uint8_t* into, size_t length) {
    size_t received = 0;
    while (received < length && Running()) {
        if (!WaitReady(Readiness::Read)) {
            Trace("SOCKET_rcvdata select len=%d recv_len=%d\n", static_cast<int>(length - received),
                  static_cast<int>(received));
            break;
        }
        const ssize_t n = recv(socket_, into + received, length - received, 0);
        if (n <= 0) {
            Trace("SOCKET_rcvdata recv rtn=%d\n", static_cast<int>(n));
            break;
        }
        received += static_cast<size_t>(n);
    }
    return received;
}

bool CModbusTCPClient::ReceiveBytes(ModbusOp op, uint8_t* into, size_t length, bool first) {
    if (Receive(into, length) == length) {
        return true;
    }
    if (op == ModbusOp::Read) {
        Trace(first ? "Error SOCKET_rcvdata\n" : "Error SOCKET_rcvdata[2]\n");
    }
    return false;
}

// Traces only read replies, and only the four listed faults.
void CModbusTCPClient::OnReplyFault(ModbusOp op, const ReplyVerdict& verdict, int32_t count) {
    if (op != ModbusOp::Read) {
        return;  // write failures carry no diagnostics
    }
    switch (verdict.fault) {
        case ReplyFault::WrongTransaction:
            Trace("Error ID 0x%02x 0x%02x\n", verdict.received, verdict.expected);
            break;
        case ReplyFault::WrongLength:
            Trace("Error Length[1] Count=%d Length=%d\n", count, verdict.received);
            break;
        case ReplyFault::LengthTooLong:
            Trace("Error Length[2]\n");
            break;
        case ReplyFault::WrongFunction:
            Trace("Error CODE 0x%02x 0x%02x\n", verdict.received, verdict.expected);
            break;
        default:
            break;
    }
}

}  // namespace vantrel
