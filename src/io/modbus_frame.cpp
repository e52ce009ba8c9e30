/*
 * Builds and checks Modbus RTU and TCP frames as pure functions over bytes. Builders check the
 * register range first, then write the addressing header, the shared PDU head and any register
 * values big-endian, plus a CRC with its low byte first for RTU. Checkers are called again and
 * again on a growing reply prefix. Each returns NeedMore with the total it now knows, Invalid with
 * a fault and the offending values, or Valid with the frame length, so the caller receives exactly
 * what is needed. Exception replies are recognised from the function byte alone, before any longer
 * length is awaited.
 */
#include "io/modbus_frame.h"

namespace vantrel {

namespace {

// Register numbers run from 1 to 65536 so that reg - 1 fits the 16-bit wire address 0..65535.
constexpr int32_t kMaxRegister = 65536;
// Set in the function byte of an exception reply.
constexpr uint8_t kExceptionBit = 0x80;

bool RangeFits(ModbusOp op, int32_t reg, int32_t count) {
    // Example: reg 65536 with count 1 passes, while reg 0 or a read count of 126 fails.
    return reg >= 1 && reg <= kMaxRegister && count >= 1 && count <= ModbusMaxRegisters(op);
}

void Put16(uint8_t* out, uint32_t value) {
    // The high byte goes first, as in every Modbus field except the RTU CRC.
    out[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    out[1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t Get16(const uint8_t* in) {
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

// Function, wire address and count: the common start of both request PDUs.
void PutPduHead(uint8_t* out, uint8_t function, int32_t reg, int32_t count) {
    out[0] = function;
    // Register 1 goes on the wire as address 0.
    Put16(out + 1, static_cast<uint32_t>(reg - 1));
    Put16(out + 3, static_cast<uint32_t>(count));
}

void AppendCrc(uint8_t* frame, size_t length) {
    const uint16_t crc = ModbusCrc16({frame, length});
    // The CRC's low byte goes first, unlike every other field.
    frame[length] = static_cast<uint8_t>(crc & 0xFF);
    frame[length + 1] = static_cast<uint8_t>(crc >> 8);
}

bool CrcMatches(std::span<const uint8_t> frame) {
    // The last two bytes hold the CRC. Both callers pass frames of at least five bytes.
    const size_t body = frame.size() - 2;
    const uint16_t crc = ModbusCrc16(frame.first(body));
    return frame[body] == (crc & 0xFF) && frame[body + 1] == (crc >> 8);
}

ReplyVerdict NeedMore(size_t total) {
    return {ReplyCheck::NeedMore, ReplyFault::None, total};
}

ReplyVerdict Invalid(ReplyFault fault, int32_t received, int32_t expected) {
    // needed stays 0 because no frame length applies to an invalid reply.
    return {ReplyCheck::Invalid, fault, 0, received, expected};
}

ReplyVerdict Valid(size_t total) {
    return {ReplyCheck::Valid, ReplyFault::None, total};
}

// The verdict on a PDU (function byte first) whose function is not the request's: an exception
// reply when it is that function with the high bit set and its code follows, else a wrong one.
ReplyVerdict FunctionFault(std::span<const uint8_t> pdu, uint8_t function) {
    // received is -1 when no function byte arrived, as in a TCP reply whose length leaves no PDU.
    ReplyVerdict verdict = Invalid(ReplyFault::WrongFunction, pdu.empty() ? -1 : pdu[0], function);
    // Example: a reply with function 0x83 and code 2 to a read (function 3) becomes Exception with
    // IllegalDataAddress. A lone 0x83 with no code byte stays WrongFunction.
    if (pdu.size() >= 2 && pdu[0] == (function | kExceptionBit)) {
        verdict.fault = ReplyFault::Exception;
        verdict.exception = static_cast<ModbusException>(pdu[1]);
    }
    return verdict;
}

}  // namespace

std::string_view to_string(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::None:
            return "none";
        case ReplyFault::WrongFunction:
            return "wrong function";
        case ReplyFault::Exception:
            return "exception";
        case ReplyFault::BadCrc:
            return "bad CRC";
        case ReplyFault::ShortData:
            return "short data";
        case ReplyFault::WrongTransaction:
            return "wrong transaction identifier";
        case ReplyFault::WrongLength:
            return "wrong length";
        case ReplyFault::LengthTooLong:
            return "length too long";
    }
    // Reached for values outside the enumerators, such as an integer cast to ReplyFault.
    return "unknown";
}

std::string_view to_string(ModbusException code) {
    switch (code) {
        case ModbusException::None:
            return "none";
        case ModbusException::IllegalFunction:
            return "illegal function";
        case ModbusException::IllegalDataAddress:
            return "illegal data address";
        case ModbusException::IllegalDataValue:
            return "illegal data value";
        case ModbusException::ServerDeviceFailure:
            return "server device failure";
        case ModbusException::Acknowledge:
            return "acknowledge";
        case ModbusException::ServerDeviceBusy:
            return "server device busy";
        case ModbusException::MemoryParityError:
            return "memory parity error";
        case ModbusException::GatewayPathUnavailable:
            return "gateway path unavailable";
        case ModbusException::GatewayTargetFailedToRespond:
            return "gateway target device failed to respond";
    }
    // Codes come straight from the reply byte, so unlisted codes such as 7 or 9 end up here.
    return "unknown exception";
}

uint16_t ModbusCrc16(std::span<const uint8_t> bytes) {
    // Reflected CRC: each byte is XORed into the low end and shifted out bit by bit, XORing 0xA001
    // whenever a 1 drops out.
    uint16_t crc = 0xFFFF;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

size_t BuildRtuReadRequest(std::span<uint8_t> out, int32_t reg, int32_t count) {
    if (!RangeFits(ModbusOp::Read, reg, count) || out.size() < kRtuReadRequestSize) {
        return 0;
    }
    // The frame is address, function, register high/low, count high/low, then the CRC over those
    // first six bytes: eight bytes in all.
    out[0] = kModbusUnitId;
    PutPduHead(&out[1], kModbusReadHolding, reg, count);
    AppendCrc(out.data(), 6);
    return kRtuReadRequestSize;
}

size_t BuildRtuWriteRequest(std::span<uint8_t> out, const uint16_t* values, int32_t reg,
                            int32_t count) {
    // Address, function, register, count and byte count take 7 bytes, the CRC 2, and each register
    // 2 more. For example, 2 registers give 13.
    const size_t length = 9 + 2 * static_cast<size_t>(count);
    if (!RangeFits(ModbusOp::Write, reg, count) || out.size() < length) {
        return 0;
    }
    out[0] = kModbusUnitId;
    PutPduHead(&out[1], kModbusWriteMultiple, reg, count);
    // The byte count fits one byte because 123 registers make at most 246 bytes.
    out[6] = static_cast<uint8_t>(2 * count);
    RegistersToWire(values, &out[7], count);
    AppendCrc(out.data(), length - 2);
    return length;
}

size_t BuildTcpReadRequest(std::span<uint8_t> out, uint16_t transaction, int32_t reg,
                           int32_t count) {
    if (!RangeFits(ModbusOp::Read, reg, count) || out.size() < kTcpReadRequestSize) {
        return 0;
    }
    Put16(&out[0], transaction);
    // The protocol identifier is 0. The length field of 6 counts unit id, function, register and
    // count.
    Put16(&out[2], 0);
    Put16(&out[4], 6);
    out[6] = kModbusUnitId;
    PutPduHead(&out[7], kModbusReadHolding, reg, count);
    return kTcpReadRequestSize;
}

size_t BuildTcpWriteRequest(std::span<uint8_t> out, uint16_t transaction, const uint16_t* values,
                            int32_t reg, int32_t count) {
    const size_t length = 13 + 2 * static_cast<size_t>(count);
    if (!RangeFits(ModbusOp::Write, reg, count) || out.size() < length) {
        return 0;
    }
    Put16(&out[0], transaction);
    Put16(&out[2], 0);
    // The length field counts unit id and PDU: 1 + 1 + 2 + 2 + 1 + 2 * count, which is 253 for 123
    // registers.
    Put16(&out[4], static_cast<uint32_t>(7 + 2 * count));
    out[6] = kModbusUnitId;
    PutPduHead(&out[7], kModbusWriteMultiple, reg, count);
    out[12] = static_cast<uint8_t>(2 * count);
    RegistersToWire(values, &out[13], count);
    return length;
}

ReplyVerdict CheckRtuReadReply(std::span<const uint8_t> reply, int32_t count) {
    if (reply.size() < kRtuReplyHeaderSize) {
        // Three bytes come first: address, function, and the byte count or exception code.
        return NeedMore(kRtuReplyHeaderSize);
    }
    if (reply[1] != kModbusReadHolding) {
        // subspan(1) drops the address so FunctionFault sees the PDU.
        return FunctionFault(reply.subspan(1), kModbusReadHolding);
    }
    // The total follows from the received byte count. For example, a count of 20 gives 3 + 20 + 2
    // = 25.
    const size_t total = kRtuReplyHeaderSize + reply[2] + 2;
    if (reply.size() < total) {
        return NeedMore(total);
    }
    // The CRC covers only the first total bytes, and bytes received beyond them are not looked at.
    if (!CrcMatches(reply.first(total))) {
        return Invalid(ReplyFault::BadCrc, 0, 0);
    }
    // The unit address and byte count are not compared with the request, but a byte count too
    // small for the registers asked for would leave part of the caller's buffer unfilled.
    if (reply[2] < 2 * count) {
        // Example: 4 registers asked for with a byte count of 6 gives ShortData, received 6,
        // expected 8. A larger count passes, and only the first 2 * count bytes are copied.
        return Invalid(ReplyFault::ShortData, reply[2], 2 * count);
    }
    return Valid(total);
}

ReplyVerdict CheckRtuWriteReply(std::span<const uint8_t> reply) {
    // The function byte decides before the rest is waited for: an exception reply is shorter
    // than the echo of a write and would leave the rest to the reply time-out.
    if (reply.size() < kRtuReplyHeaderSize) {
        return NeedMore(kRtuReplyHeaderSize);
    }
    if (reply[1] != kModbusWriteMultiple) {
        return FunctionFault(reply.subspan(1), kModbusWriteMultiple);
    }
    // A write echo is address, function, register, count and CRC: eight bytes.
    if (reply.size() < kRtuWriteReplySize) {
        return NeedMore(kRtuWriteReplySize);
    }
    if (!CrcMatches(reply.first(kRtuWriteReplySize))) {
        return Invalid(ReplyFault::BadCrc, 0, 0);
    }
    return Valid(kRtuWriteReplySize);
}

namespace {

// The MBAP checks shared by both replies: identifier first, then the length against the buffer.
ReplyVerdict CheckMbap(std::span<const uint8_t> reply, uint16_t transaction,
                       int32_t expectedLength) {
    if (reply.size() < kMbapSize) {
        return NeedMore(kMbapSize);
    }
    const uint16_t received = Get16(&reply[0]);
    // The identifier is checked as soon as the header is in, so a reply to another request is
    // rejected before its body is awaited.
    if (received != transaction) {
        return Invalid(ReplyFault::WrongTransaction, received, transaction);
    }
    const int32_t length = Get16(&reply[4]);
    // An expectedLength of 0 skips this comparison. Writes pass 0, so only the buffer limit below
    // bounds their length.
    if (expectedLength > 0 && length != expectedLength) {
        return Invalid(ReplyFault::WrongLength, length, expectedLength);
    }
    // Keeps the header plus body within kModbusMaxReply, which is kMbapSize + kTcpMaxReplyBody +
    // 1.
    if (length > static_cast<int32_t>(kTcpMaxReplyBody)) {
        return Invalid(ReplyFault::LengthTooLong, length, static_cast<int32_t>(kTcpMaxReplyBody));
    }
    // A sound header still answers NeedMore, carrying the full frame length. For example, a length
    // of 23 gives 29.
    return NeedMore(kMbapSize + static_cast<size_t>(length));
}

ReplyVerdict CheckTcpReply(std::span<const uint8_t> reply, uint16_t transaction,
                           int32_t expectedLength, uint8_t function) {
    const ReplyVerdict head = CheckMbap(reply, transaction, expectedLength);
    // Errors, and a header whose body has not fully arrived, are returned unchanged.
    if (head.check != ReplyCheck::NeedMore || reply.size() < head.needed) {
        return head;
    }
    // The PDU follows the unit identifier; a length below 2 leaves it without a function byte.
    const std::span<const uint8_t> body = reply.subspan(kMbapSize, head.needed - kMbapSize);
    // The unit identifier is skipped. A length of 0 or 1 leaves the PDU empty.
    const std::span<const uint8_t> pdu = body.empty() ? body : body.subspan(1);
    if (pdu.empty() || pdu[0] != function) {
        return FunctionFault(pdu, function);
    }
    // No byte count is checked here. For reads, the exact length field already ties the data size
    // to count.
    return Valid(head.needed);
}

}  // namespace

ReplyVerdict CheckTcpReadReply(std::span<const uint8_t> reply, uint16_t transaction,
                               int32_t count) {
    // The expected length is 2 * count data bytes plus unit id, function and byte count. For
    // example, 10 registers expect 23.
    return CheckTcpReply(reply, transaction, 2 * count + 3, kModbusReadHolding);
}

ReplyVerdict CheckTcpWriteReply(std::span<const uint8_t> reply, uint16_t transaction) {
    return CheckTcpReply(reply, transaction, 0, kModbusWriteMultiple);
}

void RegistersFromWire(const uint8_t* wire, uint16_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Each register takes two bytes, high byte first: 0x12 0x34 gives 0x1234.
        values[i] = Get16(wire + 2 * i);
    }
}

void RegistersToWire(const uint16_t* values, uint8_t* wire, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Put16(wire + 2 * i, values[i]);
    }
}

}  // namespace vantrel
