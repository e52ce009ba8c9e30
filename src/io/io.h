#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "config/recorder_settings.h"
#include "storage/thread_annotations.h"

namespace vantrel {

// AI1..AI16 then DI1..DI2.
inline constexpr int kFreshCount = kAiCount + kDiCount;

// Operation codes of a request slot; the status codes share the field.
inline constexpr int32_t kRequestRead = 1;
inline constexpr int32_t kRequestWrite = 2;
inline constexpr int32_t kRequestDone = 0;  // completed, or idle
inline constexpr int32_t kRequestFailed = -1;

// First register of a channel's AI offset/gain pair, and the distance between channels.
inline constexpr int32_t kAdjustmentBaseRegister = 1004;
inline constexpr int32_t kAdjustmentChannelStride = 10;
// The gain register holds the gain the adjustment dialog shows plus this bias, fixed by the
// units' firmware.
inline constexpr int32_t kGainRegisterBias = 10000;

// The gain as the dialog shows it; a channel without a unit reads 0 in both registers, shown as
// gain 0.
constexpr int32_t GainShown(int16_t gainRegister) {
    return gainRegister == 0 ? 0 : gainRegister - kGainRegisterBias;
}
// The register value of a gain the dialog accepted (-500..500).
constexpr int16_t GainRegister(int32_t shownGain) {
    return static_cast<int16_t>(kGainRegisterBias + shownGain);
}

// Wireless LAN configuration block of a unit (registers 2001..2063) and its write enable.
inline constexpr int32_t kLanConfigRegister = 2001;
inline constexpr int32_t kLanConfigBytes = 126;
inline constexpr int32_t kLanConfigEnableRegister = 2099;
// Written to the enable register before a block write, 0 after it. The units' firmware fixes
// the value; keep it in step with the unit emulator.
inline constexpr uint16_t kLanConfigEnableCode = 0x5A5A;

// Data of one device request: what to write, or room for what is read. Register k of the
// request lies in bytes 2k (low byte) and 2k + 1 (high byte). Shared between the requester and
// the unit thread, so a request that the requester gave up on may still finish its transfer
// safely.
using RequestBuffer = std::shared_ptr<std::vector<uint8_t>>;

// One pending device request of a unit. The requester posts, polls Status and cancels; the
// unit thread takes the request, performs the transfer and completes it. A completion that
// arrives after a cancel (or after a newer request was posted) is ignored.
class RequestSlot {
  public:
    struct Pending {
        int32_t operation = 0;
        int32_t address = 0;
        int32_t count = 0;  // 16-bit registers
        RequestBuffer buffer;
        uint64_t ticket = 0;
    };

    // Requester: address, count and buffer first, the operation last. A count beyond what one
    // Modbus transaction of the operation carries (or below 0) is refused: the status is
    // kRequestFailed at once and the unit thread never sees the request.
    void Post(int32_t operation, const RequestBuffer& buffer, int32_t address, int32_t count);
    // kRequestRead/kRequestWrite while pending, kRequestDone, or kRequestFailed.
    int32_t Status() const;
    void Cancel();

    // Unit thread: true with the request when a read or write is pending.
    bool Take(Pending& out) const;
    void Complete(const Pending& request, bool succeeded);

  private:
    // Ends whatever was posted with status, so that a transfer in flight completes nothing.
    void Finish(int32_t status) EXCLUDES(lock_);

    mutable Mutex lock_;
    int32_t operation_ GUARDED_BY(lock_) = kRequestDone;
    int32_t address_ GUARDED_BY(lock_) = 0;
    int32_t count_ GUARDED_BY(lock_) = 0;
    RequestBuffer buffer_ GUARDED_BY(lock_);
    uint64_t ticket_ GUARDED_BY(lock_) = 0;
};

// The engine's single view of the connected hardware. The engine thread reads the inputs once
// per sample; the record thread writes the outputs through the object that produced a sample;
// the settings dialogs issue device requests. The base class serves requests through its own
// slot (which a unit thread of a derived class serves) and reports no inputs.
class CIo {
  public:
    // Keeps its own copy of settings (the connection fields it was created with).
    explicit CIo(const RecorderSettings& settings);
    CIo(const CIo&) = delete;
    CIo& operator=(const CIo&) = delete;
    // Derived classes stop their unit threads here (through Stop).
    virtual ~CIo();

    // Latest values; fresh flags tell which readings are new since the previous call.
    virtual void ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                            std::span<int16_t, kDiCount> di);
    virtual void WriteOutputs(std::span<const int16_t, kDoCount> outputs);
    // Whether a real unit serves AI channel 0..15.
    virtual bool IsUnitPresent(int32_t channel);
    // byteCount bytes of buffer from register address on (read: room for them).
    virtual void RequestRegisters(int32_t operation, const RequestBuffer& buffer, int32_t address,
                                  int32_t byteCount);
    // The offset/gain register pair (4 bytes) of one AI channel.
    virtual void RequestAdjustment(int32_t operation, int32_t channel, const RequestBuffer& buffer);
    virtual int32_t RequestStatus(int32_t channel);
    virtual void CancelRequest(int32_t channel);

    // Stops the unit threads and releases ports and sockets; called when the engine replaces
    // the object. The object stays valid for samples that still refer to it: afterwards
    // ReadInputs delivers the last values and WriteOutputs has no effect on any unit.
    // Must be idempotent; derived destructors call it.
    virtual void Stop() {}

    const RecorderSettings& Settings() const { return *settings_; }
    // 1 when the connected unit accepts a wireless LAN configuration.
    bool WirelessLanCapable() const { return wirelessLanCapable_; }

  protected:
    RequestSlot request_;
    bool wirelessLanCapable_ = false;  // set once, before the object is handed out

  private:
    std::unique_ptr<const RecorderSettings> settings_;
};

}  // namespace vantrel
