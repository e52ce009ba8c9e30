#pragma once

// Modbus TCP master on one IPv4 connection: unit identifier 1, functions 3 and 16. Every wait is
// cut into 100 ms steps that check the owner's run flag, and lasts at most the unit's TIMEOUT,
// read anew at each wait so that a changed setting applies at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "io/modbus_client.h"

namespace vantrel {

class CModbusTCPClient : public CModbusClient {
  public:
    static constexpr std::chrono::milliseconds kWaitStep{100};
    static constexpr size_t kStaleChunk = 256;  // stale bytes read and discarded per batch

    // TIMEOUT in seconds of the unit whose index is given, from the published settings.
    using TimeoutSource = std::function<int32_t(int32_t unitIndex)>;
    // The time the waits measure their deadlines on: the steady clock, or in tests a time that
    // moves only when the test moves it, so that a time-out needs no wall-clock ceiling.
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

    explicit CModbusTCPClient(TimeoutSource timeout,
                              TimeSource now = std::chrono::steady_clock::now);
    ~CModbusTCPClient() override;

    bool Connect(const std::string& address, uint16_t port, int32_t unitIndex,
                 const std::atomic<int32_t>& runFlag);
    bool IsOpen() const override { return connected_; }
    // Shuts the connection down in both directions and closes it.
    void Close() override;

    // Low 16 bits: the identifier of the next transaction.
    void SetTransactionCounter(uint32_t value) { transactions_ = value; }

  protected:
    bool BeginTransaction() override;
    size_t BuildRequest(ModbusOp op, const uint16_t* values, int32_t reg, int32_t count,
                        std::span<uint8_t> out) override;
    size_t FirstReplyBytes(ModbusOp) const override { return kMbapSize; }
    ReplyVerdict CheckReply(ModbusOp op, std::span<const uint8_t> reply,
                            int32_t count) const override;
    size_t ReadDataOffset() const override { return kTcpReadDataOffset; }
    bool SendFrame(ModbusOp op, std::span<const uint8_t> frame) override;
    bool ReceiveBytes(ModbusOp op, uint8_t* into, size_t length, bool first) override;
    void OnReplyFault(ModbusOp op, const ReplyVerdict& verdict, int32_t count) override;
    bool RangeReady() const override { return socket_ >= 0; }

  private:
    enum class Readiness { Read, Write };
    bool Running() const { return runFlag_ != nullptr && runFlag_->load() > 0; }
    bool WaitReady(Readiness what);
    size_t Receive(uint8_t* into, size_t length);
    void DiscardStale();

    TimeoutSource timeoutSource_;
    TimeSource now_;
    bool connected_ = false;
    int32_t unitIndex_ = 0;
    const std::atomic<int32_t>* runFlag_ = nullptr;
    int socket_ = -1;
    uint32_t transactions_;
    uint16_t transaction_ = 0;  // identifier of the transaction in progress
};

}  // namespace vantrel
