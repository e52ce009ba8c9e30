/*
 * Emulates an I/O unit as a Modbus server built on libmodbus. A background thread serves a
 * holding-register map filled with fixed model data, either to one TCP client at a time on a
 * loopback port or on a serial tty. Each request is recorded, checked against the LAN write lock,
 * and answered through Capture, which renders libmodbus's reply into a buffer. Handle can then
 * drop, delay, corrupt or double that reply according to the fault rule before Emit sends it. The
 * setters and Register take lock_, as Handle does while it uses the map, the rule and the kept
 * requests.
 */
#include "unit_emulator.h"

#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <numbers>

#include "io/modbus_frame.h"
#include "io/unit_information.h"

namespace vantrel::emulator {

namespace {

constexpr int kPollStepMs = 50;  // how soon the server notices a stop
constexpr double kSinePeriodSeconds = 10.0;
constexpr double kSineAmplitude = 25000.0;
// Registers are numbered from 1 and stored at index number - 1, so this block occupies
// tab_registers[2000..2062].
constexpr int32_t kLanBlockFirst = 2001;
constexpr int32_t kLanBlockLast = 2063;
constexpr int32_t kWriteEnableRegister = 2099;

struct FaultName {
    Fault fault;
    std::string_view name;
};

constexpr std::array<FaultName, 9> kFaultNames = {{
    {Fault::None, "none"},
    {Fault::Silent, "silent"},
    {Fault::Late, "late"},
    {Fault::BadCrc, "bad-crc"},
    {Fault::WrongTransaction, "wrong-transaction"},
    {Fault::Exception, "exception"},
    {Fault::CloseConnection, "close-connection"},
    {Fault::BadLength, "bad-length"},
    {Fault::Duplicate, "duplicate"},
}};

// Two characters per register, the high byte first.
void PackHighFirst(modbus_mapping_t* map, int32_t reg, std::string_view text, int32_t regs) {
    // Text shorter than 2 * regs is padded with zero bytes and longer text is cut. For example,
    // "AB" in one register gives 0x4142.
    for (int32_t i = 0; i < regs; ++i) {
        const size_t at = 2 * static_cast<size_t>(i);
        const uint8_t high = at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
        const uint8_t low = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0;
        map->tab_registers[reg - 1 + i] = static_cast<uint16_t>(high << 8 | low);
    }
}

// Two characters per register, the first in the low byte (the wireless LAN block's packing).
void PackLowFirst(modbus_mapping_t* map, int32_t reg, std::string_view text, int32_t regs) {
    // Here "AB" gives 0x4241, with 'A' in the low byte.
    for (int32_t i = 0; i < regs; ++i) {
        const size_t at = 2 * static_cast<size_t>(i);
        const uint8_t low = at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
        const uint8_t high = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0;
        map->tab_registers[reg - 1 + i] = static_cast<uint16_t>(high << 8 | low);
    }
}

// Writes up to index 3027 (register 3028), so the map needs at least that many registers.
void FillModel(modbus_mapping_t* map, int32_t modelCode) {
    uint16_t* regs = map->tab_registers;
    for (int32_t i = 0; i < 16; ++i) {
        regs[i] = static_cast<uint16_t>(100 * (i + 1));  // AI1..AI16
        // Per-channel pairs sit 10 registers apart: channel 1 uses indices 1003 and 1004, channel
        // 16 uses 1153 and 1154.
        regs[1003 + 10 * i] = 0;                         // offset
        regs[1004 + 10 * i] = 10000;                     // gain register: gain 0
    }
    regs[32] = 1;  // DI1
    regs[33] = 0;  // DI2
    // Wireless LAN block: 192.168.0.10/24, gateway .1, port 502, access point on channel 6.
    const std::array<uint16_t, 12> lan = {0xC0A8, 0x000A, 0xFFFF, 0xFF00, 0xC0A8, 0x0001,
                                          502,    0,      6,      1,      0xC0A8, 0x0064};
    for (size_t i = 0; i < lan.size(); ++i) {
        regs[kLanBlockFirst - 1 + i] = lan[i];
    }
    // The name fills registers 2015-2030 and the key fills 2031-2062, both inside the write-locked
    // LAN block.
    PackLowFirst(map, 2015, "VANTREL-UNIT", 16);
    PackLowFirst(map, 2031, "emulated key 123", 32);
    // Indices 3000-3003 are registers 3001-3004, and the text at register 3005 starts at index
    // 3004.
    regs[3000] = 1;  // firmware version 1.2.3
    regs[3001] = 2;
    regs[3002] = 3;
    regs[3003] = static_cast<uint16_t>(modelCode);
    PackHighFirst(map, 3005, "UNIT-EMULATOR", 8);
    PackHighFirst(map, 3013, UnitDisplayName(modelCode), 16);
}

}  // namespace

std::string_view to_string(Fault fault) {
    for (const FaultName& entry : kFaultNames) {
        if (entry.fault == fault) {
            return entry.name;
        }
    }
    return "unknown";
}

// Matches names exactly. fault is left untouched when no name matches.
bool ParseFault(std::string_view name, Fault& fault) {
    for (const FaultName& entry : kFaultNames) {
        if (entry.name == name) {
            fault = entry.fault;
            return true;
        }
    }
    return false;
}

CUnitEmulator::CUnitEmulator(int32_t modelCode, uint16_t writeEnableCode)
    : writeEnable_(writeEnableCode), map_(modbus_mapping_new(0, 0, kRegisterCount, 0)) {
    FillModel(map_, modelCode);
}

CUnitEmulator::~CUnitEmulator() {
    Stop();
    modbus_mapping_free(map_);
}

bool CUnitEmulator::StartTcp(uint16_t wanted) {
    // Stopping first lets a Start call replace a running server.
    Stop();
    rtu_ = false;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEADDR lets a port be bound again while connections from an earlier run are still in
    // TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wanted);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // getsockname reads back the bound port, which is the kernel's choice when wanted is 0.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listenFd_, 4) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Stop();
        return false;
    }
    port_ = ntohs(address.sin_port);
    // The context is used only for framing. This code owns the listening socket and hands each
    // accepted socket to the context with modbus_set_socket.
    ctx_ = modbus_new_tcp("127.0.0.1", port_);
    return StartThread();
}

bool CUnitEmulator::StartRtu(const std::string& ttyPath) {
    Stop();
    rtu_ = true;
    // Runs at 115200 baud, no parity, 8 data bits, 1 stop bit. The slave id set below is the
    // address this end answers to.
    ctx_ = modbus_new_rtu(ttyPath.c_str(), 115200, 'N', 8, 1);
    if (ctx_ == nullptr || modbus_set_slave(ctx_, kModbusUnitId) != 0 ||
        modbus_connect(ctx_) != 0) {
        Stop();
        return false;
    }
    // In RTU mode the tty descriptor serves as the client descriptor, which Serve polls and Emit
    // writes.
    clientFd_ = modbus_get_socket(ctx_);
    return StartThread();
}

bool CUnitEmulator::StartThread() {
    if (ctx_ == nullptr) {
        Stop();
        return false;
    }
    running_ = true;
    // running_ is set before the thread starts so that Serve's loop does not end at once.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void CUnitEmulator::Stop() {
    // Clearing running_ ends Serve within one 50 ms poll step. The join must come before any
    // descriptor or the context is released, because the thread uses them.
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
    // modbus_close closes the tty itself. clientFd_ is cleared here so that CloseClient does not
    // close it again.
    if (rtu_ && ctx_ != nullptr) {
        modbus_close(ctx_);
        clientFd_ = -1;
    }
    CloseClient();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
    }
    if (ctx_ != nullptr) {
        modbus_free(ctx_);
        ctx_ = nullptr;
    }
}

void CUnitEmulator::CloseClient() {
    if (clientFd_ >= 0) {
        close(clientFd_);
        clientFd_ = -1;
        if (ctx_ != nullptr) {
            // Detaching the context keeps later replies from going to a closed descriptor number.
            modbus_set_socket(ctx_, -1);
        }
    }
}

void CUnitEmulator::SetFault(const FaultRule& next) {
    MutexLock hold(lock_);
    rule_ = next;
}

void CUnitEmulator::SetRegister(int32_t reg, uint16_t value) {
    MutexLock hold(lock_);
    // Register numbers outside 1..kRegisterCount are ignored.
    if (reg >= 1 && reg <= kRegisterCount) {
        map_->tab_registers[reg - 1] = value;
    }
}

uint16_t CUnitEmulator::Register(int32_t reg) {
    MutexLock hold(lock_);
    // Register numbers outside the range read as 0.
    return reg >= 1 && reg <= kRegisterCount ? map_->tab_registers[reg - 1] : 0;
}

void CUnitEmulator::SetWaveform(Waveform form) {
    MutexLock hold(lock_);
    waveform_ = form;
}

std::vector<std::vector<uint8_t>> CUnitEmulator::RecentRequests() {
    MutexLock hold(lock_);
    // Returns a copy, so the caller can read it after the lock is released while the server thread
    // keeps appending.
    return {kept_.begin(), kept_.end()};
}

// Only Handle calls this, with lock_ held, so the wave is sampled when a request arrives; between
// requests the values stay put.
void CUnitEmulator::UpdateWaveform() {
    if (waveform_ != Waveform::Sine) {
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    for (int32_t i = 0; i < 16; ++i) {
        // Each channel is shifted by a sixteenth of a period. At t = 0, channel 1 reads 0 and
        // channel 5 (a quarter turn) reads 25000.
        const double turn = seconds / kSinePeriodSeconds + i / 16.0;
        // Negative values are stored in two's complement; for example, -25000 becomes 40536.
        map_->tab_registers[i] = static_cast<uint16_t>(
            static_cast<int16_t>(std::sin(2 * std::numbers::pi * turn) * kSineAmplitude));
    }
}

void CUnitEmulator::Serve() {
    std::array<uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> query{};
    while (running_) {
        // For TCP, ServeTcpEvents does the accept and read polling; the rest of the loop serves
        // RTU only.
        if (!rtu_) {
            ServeTcpEvents();
            continue;
        }
        pollfd watch{clientFd_, POLLIN, 0};
        // Polling with a timeout, rather than a blocking receive, lets the loop check running_
        // every 50 ms.
        if (poll(&watch, 1, kPollStepMs) <= 0) {
            continue;
        }
        const int length = modbus_receive(ctx_, query.data());
        if (length > 0) {
            Handle(query.data(), length);
        } else if (length < 0) {
            modbus_flush(ctx_);  // garbage or a broken frame: start over at the next request
        }
    }
}

void CUnitEmulator::ServeTcpEvents() {
    // While no client is connected, only the listening socket is passed to poll (a count of 1).
    std::array<pollfd, 2> watch = {pollfd{listenFd_, POLLIN, 0}, pollfd{clientFd_, POLLIN, 0}};
    if (poll(watch.data(), clientFd_ >= 0 ? 2 : 1, kPollStepMs) <= 0) {
        return;
    }
    // A pending connection is handled before any client data; the client is read on a later pass.
    if ((watch[0].revents & POLLIN) != 0) {
        const int accepted = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            CloseClient();  // one connection at a time: a reconnecting client replaces the old
            clientFd_ = accepted;
            modbus_set_socket(ctx_, clientFd_);
            ++connections_;
        }
        return;
    }
    if (clientFd_ >= 0 && watch[1].revents != 0) {
        std::array<uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> query{};
        const int length = modbus_receive(ctx_, query.data());
        if (length > 0) {
            Handle(query.data(), length);
        } else if (length < 0) {
            CloseClient();
        }
    }
}

// Returns an empty reply when the pair cannot be made or nothing was written, and Emit then sends
// nothing.
std::vector<uint8_t> CUnitEmulator::Capture(bool exception, const uint8_t* query, int length) {
    // libmodbus sends its reply straight to the socket it is given; handing it one end of a
    // socket pair yields the finished frame (CRC or MBAP length included) for the fault to alter.
    std::array<int, 2> pair{};
    std::vector<uint8_t> reply;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0) {
        return reply;
    }
    modbus_set_socket(ctx_, pair[0]);
    // The illegal-data-address exception answers both a refused locked write and the Exception
    // fault.
    if (exception) {
        modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    } else {
        modbus_reply(ctx_, query, length, map_);
    }
    // Restoring the client socket makes later receives and accepts use the real connection again.
    modbus_set_socket(ctx_, clientFd_);
    std::array<uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> bytes{};
    // The reply is already in the pair's buffer, so a read that would block means there is none.
    const ssize_t n = recv(pair[1], bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (n > 0) {
        reply.assign(bytes.begin(), bytes.begin() + n);
    }
    close(pair[0]);
    close(pair[1]);
    return reply;
}

void CUnitEmulator::Emit(const std::vector<uint8_t>& reply) {
    size_t sent = 0;
    // Resumes partial writes from sent. It stops quietly when a write fails or the client is gone.
    while (sent < reply.size() && clientFd_ >= 0) {
        const ssize_t n =
            rtu_ ? write(clientFd_, reply.data() + sent, reply.size() - sent)
                 : send(clientFd_, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void CUnitEmulator::Handle(const uint8_t* query, int length) {
    ++requests_;
    // The header is 7 bytes for TCP (MBAP) and 1 byte for RTU (unit id), so query[head] is the
    // function code in both modes.
    const int head = modbus_get_header_length(ctx_);
    const uint8_t function = query[head];
    // The wire address is 0-based and the +1 turns it into a 1-based register number; for example,
    // address 2000 is register 2001.
    const int32_t first = (query[head + 1] << 8 | query[head + 2]) + 1;
    const int32_t count = query[head + 3] << 8 | query[head + 4];
    std::vector<uint8_t> reply;
    FaultRule active;
    {
        MutexLock hold(lock_);
        kept_.emplace_back(query, query + length);
        // Keeps only the last kKeptRequests queries.
        if (kept_.size() > kKeptRequests) {
            kept_.pop_front();
        }
        // A multi-register write that overlaps 2001-2063 is refused unless register 2099 holds the
        // write-enable code. For example, writing 3 registers from 1999 covers 1999-2001 and is
        // refused.
        const bool locked = function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS &&
                            first <= kLanBlockLast && first + count - 1 >= kLanBlockFirst &&
                            map_->tab_registers[kWriteEnableRegister - 1] != writeEnable_;
        if (locked) {
            refusedLocked_ = true;
        }
        // times == 0 disables the rule, a negative value faults every matching request, and a
        // positive value counts down. onlyRegister 0 matches any start register.
        if (rule_.fault != Fault::None && rule_.times != 0 &&
            (rule_.onlyRegister == 0 || rule_.onlyRegister == first)) {
            active = rule_;
            if (rule_.times > 0) {
                --rule_.times;
            }
            ++faulted_;
        }
        UpdateWaveform();
        // Capture runs under lock_, so SetRegister cannot change the map while libmodbus reads it.
        reply = Capture(locked || active.fault == Fault::Exception, query, length);
    }
    switch (active.fault) {
        case Fault::Silent:
            return;
        case Fault::CloseConnection:
            // On a tty there is no connection to close, so this fault acts like Silent there.
            if (!rtu_) {
                CloseClient();
            }
            return;
        case Fault::Late:
            // Sleeps on the server thread, so no other request is served in the meantime; the lock
            // is already released.
            std::this_thread::sleep_for(active.delay);
            break;
        case Fault::BadCrc:
            if (!reply.empty()) {
                // Flipping the last byte breaks an RTU CRC; over TCP it changes the last data byte
                // instead.
                reply.back() ^= 0xFF;
            }
            break;
        case Fault::WrongTransaction:
            if (!rtu_ && reply.size() >= 2) {
                // The transaction id is the first two bytes of the MBAP header. Taking one off
                // wraps 0 to 0xFFFF.
                const uint16_t id = static_cast<uint16_t>((reply[0] << 8 | reply[1]) - 1);
                reply[0] = static_cast<uint8_t>(id >> 8);
                reply[1] = static_cast<uint8_t>(id & 0xFF);
            }
            break;
        case Fault::BadLength:
            // Byte 5 is the low byte of the MBAP length field, so adding 2 announces more bytes
            // than follow.
            if (!rtu_ && reply.size() >= kMbapSize) {
                reply[5] = static_cast<uint8_t>(reply[5] + 2);
            } else if (rtu_ && reply.size() > 7 && reply[1] == MODBUS_FC_READ_HOLDING_REGISTERS) {
                // Two data bytes fewer, with a CRC that matches the shortened frame.
                reply[2] = static_cast<uint8_t>(reply[2] - 2);
                // Drops the two CRC bytes and the last two data bytes: a 9-byte reply becomes 5
                // bytes, then 7 with the new CRC.
                reply.resize(reply.size() - 4);
                const uint16_t crc = ModbusCrc16(reply);
                // Modbus RTU sends the CRC low byte first.
                reply.push_back(static_cast<uint8_t>(crc & 0xFF));
                reply.push_back(static_cast<uint8_t>(crc >> 8));
            }
            break;
        case Fault::Duplicate: {
            // One write, so that the copy has arrived by the time the reply has.
            const std::vector<uint8_t> copy = reply;
            reply.insert(reply.end(), copy.begin(), copy.end());
            break;
        }
        // None and Exception need no change here; Capture already built the Exception reply.
        default:
            break;
    }
    Emit(reply);
}

}  // namespace vantrel::emulator
