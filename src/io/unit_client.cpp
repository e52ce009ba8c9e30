/*
 * Runs one unit's polling thread. Run loops while the run flag is nonzero: it connects when the
 * transport is closed, writes outputs or reads inputs as IsWriteCycle chooses, serves one pending
 * request, and pauses. Inputs and outputs cross threads under lock_, while errorState_ stays on
 * the polling thread. Start must wait until the derived object is complete, and Stop joins the
 * thread before clearing the table entry.
 */
#include "io/unit_client.h"

#include <algorithm>

#include "io/request_buffer.h"
#include "storage/log.h"

namespace vantrel {

CUnitClient::CUnitClient(int32_t expected, int32_t index, RequestSlot& slot,
                         UnitChannels unitChannels)
    : expectedModel_(expected), unitIndex_(index), request_(slot), channels_(unitChannels) {}

CUnitClient::~CUnitClient() {
    Stop();
}

void CUnitClient::Start() {
    // Requires the flag to still be 1; after Stop it is -1, so a stopped client never restarts.
    if (!thread_.joinable() && runFlag_.load() == 1) {
        thread_ = std::thread([this] { Run(); });
    }
}

void CUnitClient::RequestStop() {
    {
        // Changes the flag under pauseLock_ so that a Pause which has just tested it cannot miss
        // the notify. The exchange only moves 1 to 0 and leaves -1 alone.
        MutexLock hold(pauseLock_);
        int32_t running = 1;
        runFlag_.compare_exchange_strong(running, 0);
    }
    pauseWake_.notify_all();
}

void CUnitClient::Stop() {
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Set here too, for the case where the thread never started and so Run never set it.
    runFlag_.store(-1);
    ForgetInformation();
}

void CUnitClient::Pause(std::chrono::milliseconds duration) {
    MutexLock hold(pauseLock_);
    // Rechecks the predicate before waiting, so a stop requested earlier returns at once.
    pauseWake_.wait_for(hold, duration, [this] { return runFlag_.load() == 0; });
}

void CUnitClient::ForgetInformation() {
    information_ = UnitInformation{};
    ClearUnitTableEntry(unitIndex_);
}

UnitInputs CUnitClient::TakeInputs(bool clearFresh) {
    MutexLock hold(lock_);
    const UnitInputs taken = values_;
    if (clearFresh) {
        values_.fresh.fill(0);
    }
    return taken;
}

void CUnitClient::SetOutputs(int16_t do1, int16_t do2) {
    MutexLock hold(lock_);
    outputs_ = {do1, do2};
}

std::array<int16_t, kDoCount> CUnitClient::Outputs() {
    MutexLock hold(lock_);
    return outputs_;
}

void CUnitClient::ClearFresh() {
    MutexLock hold(lock_);
    values_.fresh.fill(0);
}

void CUnitClient::SetAllFresh() {
    MutexLock hold(lock_);
    values_.fresh.fill(1);
}

void CUnitClient::ReportFailure() {
    // Logs only the first failure of an outage; while stopping, it logs only if the derived client
    // asks for that.
    if (!errorState_ && (Running() || LogsWhileStopping())) {
        Log(Prefix() + "I/O ERROR");
        errorState_ = true;
    }
}

void CUnitClient::ReportSuccess() {
    if (errorState_) {
        Log(Prefix() + "I/O OK");
        errorState_ = false;
    }
}

// Opens the transport, reads the information block, publishes it, and checks the model. Each
// failing step closes, pauses and returns false, and Run then retries on its next turn.
bool CUnitClient::Connect(uint32_t count) {
    if (!OpenTransport()) {
        OnConnectFailed();
        ReportFailure();
        Pause(std::chrono::milliseconds(100));
        return false;
    }
    OnConnected(count);
    information_ = UnitInformation{};
    std::array<uint16_t, kUnitInformationCount> regs{};
    if (!Modbus().ReadRange(regs.data(), kUnitInformationRegister, kUnitInformationCount)) {
        Modbus().Close();
        // Counts as an outage without a log line, so that the first working cycle logs "I/O OK".
        errorState_ = true;
        OnInformationFailed();
        Pause(RetryPause());
        return false;
    }
    // Publishes the entry before the model check, so a wrong unit still shows what is attached.
    information_ = ParseUnitInformation(regs);
    SetUnitTableEntry(unitIndex_, information_);
    if (information_.modelCode != expectedModel_) {
        Modbus().Close();
        OnModelMismatch();
        Pause(RetryPause());
        return false;
    }
    return true;
}

// Sets the fresh flags only after a whole successful read; a failed read leaves values_ untouched.
bool CUnitClient::ReadInputsFromUnit() {
    std::array<uint16_t, kInputCount> regs{};
    if (!Modbus().ReadRange(regs.data(), kInputRegister, kInputCount)) {
        return false;
    }
    MutexLock hold(lock_);
    for (int32_t i = 0; i < kAiCount; ++i) {
        values_.ai[i] = static_cast<int16_t>(regs[i]);
    }
    for (int32_t i = 0; i < kDiCount; ++i) {
        values_.di[i] = static_cast<int16_t>(regs[kDiOffset + i]);
    }
    values_.fresh.fill(1);
    return true;
}

// Copies the outputs under the lock, so the Modbus write runs without holding lock_.
bool CUnitClient::WriteOutputsToUnit() {
    const std::array<int16_t, kDoCount> levels = Outputs();
    const std::array<uint16_t, kDoCount> regs = {static_cast<uint16_t>(levels[0]),
                                                 static_cast<uint16_t>(levels[1])};
    return Modbus().WriteRange(regs.data(), kOutputRegister, kDoCount);
}

// Takes at most one request per cycle. A count too large for regs, a negative count (its size_t
// cast is huge) or a short buffer fails with no transfer, yet still closes the link and reports an
// outage.
void CUnitClient::ServeRequest(uint32_t cycle) {
    RequestSlot::Pending pending;
    if (!request_.Take(pending)) {
        return;
    }
    // A polling transfer that failed in this cycle has closed the link; the user's request gets
    // a new connection instead of failing for that transfer.
    if (!Modbus().IsOpen() && !Connect(cycle)) {
        request_.Complete(pending, false);
        return;
    }
    // The slot refuses requests one transaction cannot carry; the larger limit bounds both.
    std::array<uint16_t, kModbusMaxReadRegisters> regs{};
    const int32_t count = pending.count;
    bool done = static_cast<size_t>(count) <= regs.size() && pending.buffer &&
                pending.buffer->size() >= 2 * static_cast<size_t>(count);
    // Treats any operation other than kRequestRead as a write.
    if (done && pending.operation == kRequestRead) {
        done = Modbus().ReadRange(regs.data(), pending.address, count);
        if (done) {
            RegistersToRequestBuffer(regs.data(), pending.buffer->data(), count);
        }
    } else if (done) {
        RegistersFromRequestBuffer(pending.buffer->data(), regs.data(), count);
        done = Modbus().WriteRange(regs.data(), pending.address, count);
    }
    request_.Complete(pending, done);
    if (done) {
        ReportSuccess();
    } else {
        Modbus().Close();
        ReportFailure();
    }
}

// count advances only after a successful connect, so repeated failed connects keep the read/write
// cadence where it was.
void CUnitClient::Run() {
    uint32_t count = 0;
    while (Running()) {
        if (!Modbus().IsOpen() && !Connect(count)) {
            continue;
        }
        const bool write = IsWriteCycle(count);
        if (write ? WriteOutputsToUnit() : ReadInputsFromUnit()) {
            ReportSuccess();
        } else {
            OnTransferFailed(write, count);
            Modbus().Close();
            ReportFailure();
        }
        ServeRequest(count);
        ++count;
        Pause(CyclePause());
    }
    Modbus().Close();
    runFlag_.store(-1);
}

}  // namespace vantrel
