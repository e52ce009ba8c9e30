#pragma once

// Modbus RTU master on a serial port: unit address 1, functions 3 and 16, CRC-16.

#include <cstdint>

#include "io/com_port.h"
#include "io/modbus_client.h"

namespace vantrel {

class CModbusRtuClient : public CModbusClient {
  public:
    explicit CModbusRtuClient(int32_t number) : portNumber_(number) {}

    // Opens the port by its number; a negative number never opens.
    bool Open();
    bool IsOpen() const override { return opened_ && port_.IsOpen(); }
    void Close() override;

  protected:
    bool BeginTransaction() override;
    size_t BuildRequest(ModbusOp op, const uint16_t* values, int32_t reg, int32_t count,
                        std::span<uint8_t> out) override;
    size_t FirstReplyBytes(ModbusOp) const override { return kRtuReplyHeaderSize; }
    ReplyVerdict CheckReply(ModbusOp op, std::span<const uint8_t> reply,
                            int32_t count) const override;
    size_t ReadDataOffset() const override { return kRtuReadDataOffset; }
    bool SendFrame(ModbusOp op, std::span<const uint8_t> frame) override;
    bool ReceiveBytes(ModbusOp op, uint8_t* into, size_t length, bool first) override;

  private:
    bool opened_ = false;
    int32_t portNumber_;
    CComPort port_;
};

}  // namespace vantrel
