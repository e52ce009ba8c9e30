#pragma once

// A Modbus unit emulator on libmodbus: it serves the register map of one of the recorder's unit
// models over Modbus TCP on a loopback port or over Modbus RTU on a tty (one end of a socat pty
// pair), and can be told to misbehave in the ways real units and networks do.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "storage/thread_annotations.h"

struct _modbus;
struct _modbus_mapping_t;

namespace vantrel::emulator {

inline constexpr int32_t kRegisterCount = 3044;  // registers 1..3044 cover the whole map
inline constexpr size_t kKeptRequests = 64;      // raw requests remembered for inspection

enum class Fault : int32_t {
    None,
    Silent,            // no answer at all
    Late,              // answer after the fault's delay
    BadCrc,            // last byte of the reply flipped
    WrongTransaction,  // TCP: transaction identifier of the reply one less than the request's
    Exception,         // exception reply (illegal data address)
    CloseConnection,   // TCP: drop the connection instead of answering
    BadLength,         // TCP: length field off by two; RTU: byte count two short (valid CRC)
    Duplicate,         // the reply twice in one write, the copy left over for the next request
};

std::string_view to_string(Fault fault);
// Accepts the names to_string gives with '-' for spaces ("bad-crc"); false for unknown names.
bool ParseFault(std::string_view name, Fault& fault);

struct FaultRule {
    Fault fault = Fault::None;
    int32_t times = -1;                  // replies affected; -1 until cleared
    int32_t onlyRegister = 0;            // affect only requests starting at this register; 0 all
    std::chrono::milliseconds delay{0};  // for Late
};

enum class Waveform : int32_t { Fixed, Sine };

class CUnitEmulator {
  public:
    // Registers of the model (information block, adjustment, wireless LAN block).
    CUnitEmulator(int32_t modelCode, uint16_t writeEnableCode);
    ~CUnitEmulator();
    CUnitEmulator(const CUnitEmulator&) = delete;
    CUnitEmulator& operator=(const CUnitEmulator&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port, see Port()) and starts serving.
    bool StartTcp(uint16_t port);
    // Serves on a tty at 115,200 baud 8N1 as unit address 1.
    bool StartRtu(const std::string& ttyPath);
    void Stop();
    uint16_t Port() const { return port_; }

    void SetFault(const FaultRule& rule);
    void ClearFault() { SetFault({}); }

    // Register numbers count from 1, as in the unit's documentation.
    void SetRegister(int32_t reg, uint16_t value);
    uint16_t Register(int32_t reg);
    void SetModelCode(int32_t code) { SetRegister(3004, static_cast<uint16_t>(code)); }
    void SetWaveform(Waveform form);

    // Requests received, and among them those a fault rule has answered wrongly or not at all.
    // A test waits for these instead of sleeping while the unit does its part.
    int32_t Requests() const { return requests_.load(); }
    int32_t FaultedRequests() const { return faulted_.load(); }
    int32_t Connections() const { return connections_.load(); }
    // Raw request frames as received (MBAP or RTU framing), oldest first.
    std::vector<std::vector<uint8_t>> RecentRequests();
    // Whether any write to the wireless LAN block was refused for a missing write enable.
    bool RefusedLockedWrite() const { return refusedLocked_.load(); }

  private:
    bool StartThread();
    void Serve();
    void ServeTcpEvents();
    void Handle(const uint8_t* query, int length);
    std::vector<uint8_t> Capture(bool exception, const uint8_t* query, int length) REQUIRES(lock_);
    void Emit(const std::vector<uint8_t>& reply);
    void CloseClient();
    void UpdateWaveform() REQUIRES(lock_);

    const uint16_t writeEnable_;
    _modbus* ctx_ = nullptr;
    _modbus_mapping_t* map_ PT_GUARDED_BY(lock_) = nullptr;
    bool rtu_ = false;
    int listenFd_ = -1;
    int clientFd_ = -1;  // TCP connection, or the tty
    uint16_t port_ = 0;

    Mutex lock_;
    FaultRule rule_ GUARDED_BY(lock_);
    Waveform waveform_ GUARDED_BY(lock_) = Waveform::Fixed;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::deque<std::vector<uint8_t>> kept_ GUARDED_BY(lock_);  // the latest requests

    std::atomic<bool> running_{false};
    std::atomic<int32_t> requests_{0};
    std::atomic<int32_t> faulted_{0};
    std::atomic<int32_t> connections_{0};
    std::atomic<bool> refusedLocked_{false};
    std::thread thread_;
};

}  // namespace vantrel::emulator
