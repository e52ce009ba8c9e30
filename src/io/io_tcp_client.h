#pragma once

// A unit on the LAN: Modbus TCP to TARGETk IPADR:PORT. One cycle in four writes the outputs, the
// others read the inputs, with a 5 ms pause; the fresh flags stay set from a successful read
// until the next failure.

#include <string>

#include "config/recorder_settings.h"
#include "io/modbus_tcp_client.h"
#include "io/unit_client.h"

namespace vantrel {

class CIoTCPClient : public CUnitClient {
  public:
    CIoTCPClient(int32_t expectedModel, int32_t unitIndex, const RecorderSettings& settings,
                 RequestSlot& request, CModbusTCPClient::TimeoutSource timeout,
                 UnitChannels channels = {});
    ~CIoTCPClient() override;

  protected:
    CModbusClient& Modbus() override { return modbus_; }
    bool OpenTransport() override;
    std::string Prefix() const override;
    bool IsWriteCycle(uint32_t count) const override { return count % 4 == 0; }
    std::chrono::milliseconds CyclePause() const override { return std::chrono::milliseconds(5); }
    std::chrono::milliseconds RetryPause() const override {
        return std::chrono::milliseconds(1000);
    }
    bool LogsWhileStopping() const override { return false; }
    void OnConnectFailed() override;
    void OnConnected(uint32_t count) override;
    void OnInformationFailed() override;
    void OnModelMismatch() override;
    void OnTransferFailed(bool write, uint32_t count) override;

  private:
    std::string address_;
    uint16_t port_;
    CModbusTCPClient modbus_;
};

// Placeholder for a LAN position without a configured unit: no thread work, zeros that count as
// fresh, and no unit serving its channels.
class CTcpDummy : public CIoTCPClient {
  public:
    CTcpDummy(int32_t unitIndex, const RecorderSettings& settings, RequestSlot& request);
    bool IsUnitPresent() const override { return false; }

  protected:
    void Run() override;
};

}  // namespace vantrel
