#pragma once

// The unit on the USB virtual serial port: Modbus RTU on CFG_COM COM_PORT. Reads and writes
// alternate (even cycles read, odd cycles write) with a 2 ms pause.

#include "config/recorder_settings.h"
#include "io/modbus_rtu_client.h"
#include "io/unit_client.h"

namespace vantrel {

class CIoUSBClient : public CUnitClient {
  public:
    CIoUSBClient(int32_t expectedModel, const RecorderSettings& settings, RequestSlot& request,
                 UnitChannels channels = {});
    ~CIoUSBClient() override;

  protected:
    CModbusClient& Modbus() override { return modbus_; }
    bool OpenTransport() override { return modbus_.Open(); }
    std::string Prefix() const override { return "[USB] "; }
    bool IsWriteCycle(uint32_t count) const override { return count % 2 == 1; }
    std::chrono::milliseconds CyclePause() const override { return std::chrono::milliseconds(2); }
    std::chrono::milliseconds RetryPause() const override { return std::chrono::milliseconds(100); }
    bool LogsWhileStopping() const override { return true; }

  private:
    CModbusRtuClient modbus_;
};

// Placeholder for an unknown USB model: polls like any unit but accepts no model code, so it
// never connects; its channels still count as served.
class CUsbDummy : public CIoUSBClient {
  public:
    CUsbDummy(const RecorderSettings& settings, RequestSlot& request)
        : CIoUSBClient(0, settings, request) {}
};

}  // namespace vantrel
