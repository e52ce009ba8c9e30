#pragma once

// The Modbus master's protocol engine, shared by the RTU and TCP clients. A transaction is always
// the same: prepare the line, build the request, send it, receive the reply in as many steps as
// its checker asks for, and store the registers. The derived clients supply only what differs on
// the wire: framing, line preparation, sending, receiving and their diagnostics.

#include <array>
#include <cstdint>
#include <span>

#include "io/modbus_frame.h"

namespace vantrel {

class CModbusClient {
  public:
    CModbusClient() = default;
    CModbusClient(const CModbusClient&) = delete;
    CModbusClient& operator=(const CModbusClient&) = delete;
    virtual ~CModbusClient() = default;

    // Function 3 and function 16 for one block (count 1..125 and 1..123). Values in buffer are in
    // the machine's byte order.
    bool ReadRegisters(uint16_t* buffer, int32_t reg, int32_t count);
    bool WriteRegisters(const uint16_t* buffer, int32_t reg, int32_t count);

    // Any count: a count of 0 succeeds at once, larger ranges go in blocks of the most registers
    // one transaction carries.
    bool ReadRange(uint16_t* buffer, int32_t reg, int32_t count);
    bool WriteRange(const uint16_t* buffer, int32_t reg, int32_t count);

    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;

  protected:
    // Readies the line for a new transaction (discarding what an earlier one left behind).
    virtual bool BeginTransaction() = 0;
    virtual size_t BuildRequest(ModbusOp op, const uint16_t* values, int32_t reg, int32_t count,
                                std::span<uint8_t> out) = 0;
    // Bytes to receive before the reply checker can say anything.
    virtual size_t FirstReplyBytes(ModbusOp op) const = 0;
    virtual ReplyVerdict CheckReply(ModbusOp op, std::span<const uint8_t> reply,
                                    int32_t count) const = 0;
    virtual size_t ReadDataOffset() const = 0;
    virtual bool SendFrame(ModbusOp op, std::span<const uint8_t> frame) = 0;
    // first is true for the opening bytes of a reply, false for its remainder.
    virtual bool ReceiveBytes(ModbusOp op, uint8_t* into, size_t length, bool first) = 0;
    // Traces the reason of an exception reply; the TCP client has its own diagnostics.
    virtual void OnReplyFault(ModbusOp op, const ReplyVerdict& verdict, int32_t count);
    // Whether a range request may start at all.
    virtual bool RangeReady() const { return true; }

  private:
    bool Transact(ModbusOp op, uint16_t* readInto, const uint16_t* writeFrom, int32_t reg,
                  int32_t count);

    std::array<uint8_t, kModbusMaxRequest> request_{};
    std::array<uint8_t, kModbusMaxReply> response_{};
};

}  // namespace vantrel
