#pragma once

// Up to four units on the LAN, one client each, mapped onto the engine's channels by CFG_LAN
// COUNT. Each unit serves its own request slot.

#include <array>
#include <memory>

#include "config/config_base.h"
#include "io/io.h"
#include "io/io_tcp_client.h"

namespace vantrel {

// TIMEOUT of LAN unit k from the record config publishes at the time of each wait.
CModbusTCPClient::TimeoutSource PublishedTimeout(const CConfigBase& config);
// TIMEOUT of LAN unit k as the given copy holds it (for callers without a published record).
CModbusTCPClient::TimeoutSource CopiedTimeout(const RecorderSettings& settings);

class CIoTCP : public CIo {
  public:
    // Creates and starts the four clients (placeholders where no unit is configured).
    CIoTCP(const RecorderSettings& settings, const CModbusTCPClient::TimeoutSource& timeout);
    ~CIoTCP() override;

    void ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                    std::span<int16_t, kDiCount> di) override;
    void WriteOutputs(std::span<const int16_t, kDoCount> outputs) override;
    bool IsUnitPresent(int32_t channel) override;
    void RequestAdjustment(int32_t operation, int32_t channel,
                           const RequestBuffer& buffer) override;
    int32_t RequestStatus(int32_t channel) override;
    void CancelRequest(int32_t channel) override;
    void Stop() override;

  private:
    // The slot of the unit serving AI channel 0..15; nullptr for any other channel.
    RequestSlot* SlotOf(int32_t channel);

    std::array<RequestSlot, kLanUnitCount> slots_;
    std::array<std::unique_ptr<CIoTCPClient>, kLanUnitCount> clients_;
};

}  // namespace vantrel
