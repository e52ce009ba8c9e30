/*
 * Presents one unit on a USB serial port to the engine through CIo. The constructor makes the
 * client for the configured model and starts it, reads copy the client's latest inputs into the
 * engine's fixed-size spans, and writes hand on both outputs.
 */
#include "io/io_usb.h"

#include <algorithm>

#include "io/unit_models.h"

namespace vantrel {

CIoUSB::CIoUSB(const RecorderSettings& settings) : CIo(settings) {
    client_ = MakeUsbClient(Settings(), request_, wirelessLanCapable_);
    client_->Start();
}

CIoUSB::~CIoUSB() {
    Stop();
}

void CIoUSB::Stop() {
    client_->Stop();
}

void CIoUSB::ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                        std::span<int16_t, kDiCount> di) {
    const UnitInputs inputs = client_->TakeInputs(true);
    std::ranges::copy(inputs.fresh, fresh.begin());
    std::ranges::copy(inputs.ai, ai.begin());
    std::ranges::copy(inputs.di, di.begin());
}

void CIoUSB::WriteOutputs(std::span<const int16_t, kDoCount> outputs) {
    client_->SetOutputs(outputs[0], outputs[1]);
}

// The channel argument is ignored because the single unit answers for every channel.
bool CIoUSB::IsUnitPresent(int32_t) {
    return client_->IsUnitPresent();
}

}  // namespace vantrel
