#pragma once

// Modbus frames as pure functions over bytes: request builders and reply checkers for the two
// functions the recorder uses (3 read holding registers, 16 write multiple registers), in RTU
// framing (address, PDU, CRC-16) and TCP framing (MBAP header, PDU). Nothing here touches a port.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

constexpr uint8_t kModbusUnitId = 1;  // slave address (RTU) and unit identifier (TCP)
constexpr uint8_t kModbusReadHolding = 3;
constexpr uint8_t kModbusWriteMultiple = 16;
// Largest register counts one transaction may carry, fixed by the Modbus application protocol
// (read holding registers, write multiple registers): a PDU holds at most 253 bytes, so a read
// reply has room for 125 registers (its byte count, one byte, then says 250) and a write request
// for 123. Requests beyond them are refused before anything is sent; ranges are split into blocks
// of them.
constexpr int32_t kModbusMaxReadRegisters = 125;
constexpr int32_t kModbusMaxWriteRegisters = 123;

constexpr size_t kRtuReadRequestSize = 8;
// Address, function, then the byte count of a read reply or the code of an exception reply: the
// first bytes received of every RTU reply.
constexpr size_t kRtuReplyHeaderSize = 3;
constexpr size_t kRtuWriteReplySize = 8;
constexpr size_t kRtuMaxReply = 3 + 255 + 2;  // header, byte count's worth of data, CRC

constexpr size_t kMbapSize = 6;           // transaction id, protocol id, length
constexpr size_t kTcpMaxReplyBody = 259;  // unit id, function, byte count, 256 data bytes
constexpr size_t kTcpReadRequestSize = 12;

// Room for the largest request of either framing (TCP write of one full block).
constexpr size_t kModbusMaxRequest = 13 + 2 * kModbusMaxWriteRegisters;
constexpr size_t kModbusMaxReply = kMbapSize + kTcpMaxReplyBody + 1;

enum class ModbusOp : int32_t { Read = 1, Write = 2 };

constexpr int32_t ModbusMaxRegisters(ModbusOp op) {
    return op == ModbusOp::Read ? kModbusMaxReadRegisters : kModbusMaxWriteRegisters;
}

// Why a unit refused a request: the code of an exception reply, which carries the requested
// function with its high bit set (the exception codes of the Modbus application protocol).
enum class ModbusException : uint8_t {
    None = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
    Acknowledge = 5,
    ServerDeviceBusy = 6,
    MemoryParityError = 8,
    GatewayPathUnavailable = 10,
    GatewayTargetFailedToRespond = 11,
};

// "unknown exception" for codes outside the protocol's list.
std::string_view to_string(ModbusException code);

// Parsers answer in three ways: the frame is complete and sound, more bytes are needed (needed
// then holds the total frame length known so far), or it is invalid for the reason in fault.
enum class ReplyCheck : int32_t { Valid, NeedMore, Invalid };

enum class ReplyFault : int32_t {
    None,
    WrongFunction,     // function byte differs, and it is no exception reply
    Exception,         // exception reply to the function; the reason is in exception
    BadCrc,            // RTU CRC-16 mismatch
    ShortData,         // byte count smaller than the registers asked for
    WrongTransaction,  // TCP transaction identifier differs from the request's
    WrongLength,       // TCP length field differs from what the read asks for
    LengthTooLong,     // TCP length field beyond the reply buffer
};

std::string_view to_string(ReplyFault fault);

struct ReplyVerdict {
    ReplyCheck check = ReplyCheck::NeedMore;
    ReplyFault fault = ReplyFault::None;
    size_t needed = 0;     // total bytes of the frame, when known
    int32_t received = 0;  // offending value (function, identifier or length) for diagnostics
    int32_t expected = 0;
    ModbusException exception = ModbusException::None;
};

// CRC-16 of Modbus serial lines (polynomial 0xA001 reflected, initial 0xFFFF); the low byte goes
// on the wire first.
uint16_t ModbusCrc16(std::span<const uint8_t> bytes);

// Builders return the frame length written to out, or 0 when the register range cannot be
// expressed (register below 1 or beyond 65536, count outside 1..ModbusMaxRegisters of the
// function, out too small).
// Register numbers count from 1; the wire address is the number minus 1.
size_t BuildRtuReadRequest(std::span<uint8_t> out, int32_t reg, int32_t count);
size_t BuildRtuWriteRequest(std::span<uint8_t> out, const uint16_t* values, int32_t reg,
                            int32_t count);
size_t BuildTcpReadRequest(std::span<uint8_t> out, uint16_t transaction, int32_t reg,
                           int32_t count);
size_t BuildTcpWriteRequest(std::span<uint8_t> out, uint16_t transaction, const uint16_t* values,
                            int32_t reg, int32_t count);

// Reply checks over the bytes received so far (reply starts at the first byte of the frame).
ReplyVerdict CheckRtuReadReply(std::span<const uint8_t> reply, int32_t count);
ReplyVerdict CheckRtuWriteReply(std::span<const uint8_t> reply);
ReplyVerdict CheckTcpReadReply(std::span<const uint8_t> reply, uint16_t transaction, int32_t count);
ReplyVerdict CheckTcpWriteReply(std::span<const uint8_t> reply, uint16_t transaction);

// Where the register data of a valid read reply begins.
constexpr size_t kRtuReadDataOffset = 3;
constexpr size_t kTcpReadDataOffset = kMbapSize + 3;

// Big-endian wire registers to machine-order values and back.
void RegistersFromWire(const uint8_t* wire, uint16_t* values, int32_t count);
void RegistersToWire(const uint16_t* values, uint8_t* wire, int32_t count);

}  // namespace vantrel
