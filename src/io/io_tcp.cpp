/*
 * Drives up to four LAN units, each through its own client thread and request slot, and maps their
 * inputs and outputs onto the engine's channels by CFG_LAN COUNT. Channel-addressed calls find the
 * serving unit and its local channel through LanUnitOfChannel, so adjustment requests reach the
 * right unit at that unit's own register numbers. Stop signals every client first and then waits
 * for each.
 */
#include "io/io_tcp.h"

#include <algorithm>
#include <string>

#include "io/lan_mapping.h"
#include "io/unit_models.h"

namespace vantrel {

CModbusTCPClient::TimeoutSource PublishedTimeout(const CConfigBase& config) {
    // The lambda keeps a reference to config, so config must outlive every client that waits with
    // it; each wait reads the record current at that moment.
    return
        [&config](int32_t unit) { return int32_t{config.Current()->CFG_LAN.TARGET[unit].TIMEOUT}; };
}

CModbusTCPClient::TimeoutSource CopiedTimeout(const RecorderSettings& settings) {
    std::array<int32_t, kLanUnitCount> timeouts{};
    for (int32_t k = 0; k < kLanUnitCount; ++k) {
        timeouts[k] = settings.CFG_LAN.TARGET[k].TIMEOUT;
    }
    // The timeouts are captured by value, so later changes to settings never reach the clients.
    return [timeouts](int32_t unit) { return timeouts[unit]; };
}

CIoTCP::CIoTCP(const RecorderSettings& settings, const CModbusTCPClient::TimeoutSource& timeout)
    : CIo(settings) {
    for (int32_t k = 0; k < kLanUnitCount; ++k) {
        clients_[k] = MakeTcpClient(k, Settings(), slots_[k], timeout);
        clients_[k]->Start();
    }
}

CIoTCP::~CIoTCP() {
    Stop();
}

void CIoTCP::Stop() {
    // Stop requests go out to every unit before waiting for any, so that the waits overlap.
    for (auto& client : clients_) {
        client->RequestStop();
    }
    for (auto& client : clients_) {
        client->Stop();
    }
}

void CIoTCP::ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                        std::span<int16_t, kDiCount> di) {
    std::array<UnitInputs, kLanUnitCount> units;
    for (int32_t k = 0; k < kLanUnitCount; ++k) {
        units[k] = clients_[k]->TakeInputs(false);
    }
    const UnitInputs mapped = MapLanInputs(Settings().CFG_LAN.COUNT, units);
    std::ranges::copy(mapped.fresh, fresh.begin());
    std::ranges::copy(mapped.ai, ai.begin());
    std::ranges::copy(mapped.di, di.begin());
}

void CIoTCP::WriteOutputs(std::span<const int16_t, kDoCount> outputs) {
    const auto mapped = MapLanOutputs(Settings().CFG_LAN.COUNT, {outputs[0], outputs[1]});
    for (int32_t k = 0; k < kLanUnitCount; ++k) {
        clients_[k]->SetOutputs(mapped[k][0], mapped[k][1]);
    }
}

bool CIoTCP::IsUnitPresent(int32_t channel) {
    if (channel < 0 || channel >= kAiCount) {
        return false;
    }
    return clients_[LanUnitOfChannel(Settings().CFG_LAN.COUNT, channel).unit]->IsUnitPresent();
}

RequestSlot* CIoTCP::SlotOf(int32_t channel) {
    if (channel < 0 || channel >= kAiCount) {
        return nullptr;
    }
    return &slots_[LanUnitOfChannel(Settings().CFG_LAN.COUNT, channel).unit];
}

void CIoTCP::RequestAdjustment(int32_t operation, int32_t channel, const RequestBuffer& buffer) {
    RequestSlot* slot = SlotOf(channel);
    if (slot != nullptr) {
        const int32_t local = LanUnitOfChannel(Settings().CFG_LAN.COUNT, channel).local;
        // The register follows the unit-local channel: local channel 2 of its unit uses register
        // 1004 + 10 * 2 = 1024 on that unit.
        slot->Post(operation, buffer, kAdjustmentBaseRegister + kAdjustmentChannelStride * local,
                   2);
    }
}

int32_t CIoTCP::RequestStatus(int32_t channel) {
    RequestSlot* slot = SlotOf(channel);
    // An out-of-range channel reports failure rather than idle, so a poller sees its request end.
    return slot != nullptr ? slot->Status() : kRequestFailed;
}

void CIoTCP::CancelRequest(int32_t channel) {
    RequestSlot* slot = SlotOf(channel);
    if (slot != nullptr) {
        slot->Cancel();
    }
}

}  // namespace vantrel
