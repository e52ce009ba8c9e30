#pragma once

// One I/O unit and its polling thread_. The cycle is the same for a unit on a serial port and one
// on the LAN: connect and check the unit's model, then alternate input reads and output writes,
// serve the request_ slot between transfers, and report outages to the log once. The USB and LAN
// clients supply the transport and the few rules that differ (pauses, write cadence, traces).

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include "io/io.h"
#include "io/modbus_client.h"
#include "io/unit_information.h"
#include "storage/thread_annotations.h"

namespace vantrel {

// Registers of the polling cycle.
inline constexpr int32_t kInputRegister = 1;
inline constexpr int32_t kInputCount = 34;  // AI1..16, 16 unused, DI1..2
inline constexpr int32_t kDiOffset = 32;    // DI1 within the input block
inline constexpr int32_t kOutputRegister = 35;

// Channel counts of a unit model.
struct UnitChannels {
    int32_t ai = kAiCount;
    int32_t di = kDiCount;
    int32_t outputs = kDoCount;
};

// The inputs of one unit as the engine takes them.
struct UnitInputs {
    std::array<uint8_t, kFreshCount> fresh{};
    std::array<int16_t, kAiCount> ai{};
    std::array<int16_t, kDiCount> di{};
};

class CUnitClient {
  public:
    CUnitClient(int32_t expectedModel, int32_t unitIndex, RequestSlot& request,
                UnitChannels channels);
    CUnitClient(const CUnitClient&) = delete;
    CUnitClient& operator=(const CUnitClient&) = delete;
    // Derived destructors call Stop first: the thread_ calls their overrides.
    virtual ~CUnitClient();

    // Starts the polling thread_; called by the owner once the object is complete.
    void Start();
    // Asks the thread_ to end without waiting for it.
    void RequestStop();
    // Ends the thread_ (within one pause step plus the transfer in progress), closes the
    // transport and clears the unit information_. Idempotent.
    void Stop();

    // Copies the latest inputs; with clearFresh the fresh flags are then reset.
    UnitInputs TakeInputs(bool clearFresh) EXCLUDES(lock_);
    void SetOutputs(int16_t do1, int16_t do2) EXCLUDES(lock_);
    std::array<int16_t, kDoCount> Outputs() EXCLUDES(lock_);

    virtual bool IsUnitPresent() const { return true; }
    int32_t ExpectedModel() const { return expectedModel_; }
    int32_t UnitIndex() const { return unitIndex_; }
    const UnitChannels& Channels() const { return channels_; }
    // 1 run, 0 stop requested, -1 thread_ ended.
    int32_t RunFlag() const { return runFlag_.load(); }

  protected:
    virtual CModbusClient& Modbus() = 0;
    virtual bool OpenTransport() = 0;
    // The log prefix: "[USB] " or "[k] ".
    virtual std::string Prefix() const = 0;
    virtual bool IsWriteCycle(uint32_t count) const = 0;
    virtual std::chrono::milliseconds CyclePause() const = 0;
    // Pause after a connection whose unit information_ or model did not fit.
    virtual std::chrono::milliseconds RetryPause() const = 0;
    // Whether an outage found while stopping still goes to the log.
    virtual bool LogsWhileStopping() const = 0;
    // Diagnostics at the steps of the cycle; the LAN client traces them and drops its fresh flags.
    virtual void OnConnectFailed() {}
    virtual void OnConnected(uint32_t) {}
    virtual void OnInformationFailed() {}
    virtual void OnModelMismatch() {}
    virtual void OnTransferFailed(bool, uint32_t) {}

    // The polling thread_'s body; the LAN placeholder replaces it with an idle loop.
    virtual void Run();

    void ClearFresh() EXCLUDES(lock_);
    void SetAllFresh() EXCLUDES(lock_);
    bool Running() const { return runFlag_.load() != 0; }
    // Sleeps, returning early when a stop is requested. Every pause of the cycle goes through
    // here, so that a derived client can watch the cadence without waiting it out.
    virtual void Pause(std::chrono::milliseconds duration);
    void ForgetInformation();
    std::atomic<int32_t>& RunFlagRef() { return runFlag_; }

  private:
    bool Connect(uint32_t count);
    bool ReadInputsFromUnit();
    bool WriteOutputsToUnit();
    void ServeRequest(uint32_t cycle);
    void ReportFailure();
    void ReportSuccess();

    const int32_t expectedModel_;
    const int32_t unitIndex_;
    RequestSlot& request_;
    const UnitChannels channels_;
    UnitInformation information_;
    bool errorState_ = false;  // polling thread_ only

    Mutex lock_;  // the value lock
    UnitInputs values_ GUARDED_BY(lock_);
    std::array<int16_t, kDoCount> outputs_ GUARDED_BY(lock_){};

    std::atomic<int32_t> runFlag_{1};
    // Guards no data: it closes the gap between a pause's look at the run flag and its wait.
    Mutex pauseLock_;
    std::condition_variable_any pauseWake_;
    std::thread thread_;
};

}  // namespace vantrel
