#pragma once

// One unit on a USB virtual serial port, driven by the client of the configured model.

#include <memory>

#include "io/io.h"
#include "io/io_usb_client.h"

namespace vantrel {

class CIoUSB : public CIo {
  public:
    // Creates the client for CFG_COM MACHINE on the object's own request slot and starts it.
    explicit CIoUSB(const RecorderSettings& settings);
    ~CIoUSB() override;

    // Engine channel n is unit channel n; fresh flags are reset by each call.
    void ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                    std::span<int16_t, kDiCount> di) override;
    void WriteOutputs(std::span<const int16_t, kDoCount> outputs) override;
    bool IsUnitPresent(int32_t channel) override;
    void Stop() override;

  private:
    std::unique_ptr<CIoUSBClient> client_;
};

}  // namespace vantrel
