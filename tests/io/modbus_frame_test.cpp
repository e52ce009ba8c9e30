/*
 * Tests Modbus framing in three parts. The first part covers the builders for RTU and TCP read
 * (function 3) and write (function 16) requests, down to their exact bytes and the ranges they
 * refuse. The second covers the reply checkers. Each checker looks at the bytes received so far.
 * It returns NeedMore with the total length still needed, Valid with the frame length, or Invalid
 * with the first fault found in wire order. The third part covers RegistersFromWire, which decodes
 * register values in big-endian order.
 */
#include "io/modbus_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the CRC low byte first, as RTU frames carry it. This computes a reference frame
// independently of the builders.
Bytes WithCrc(Bytes frame) {
    const uint16_t crc = ModbusCrc16(frame);
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Register numbers are one-based on this side and zero-based on the wire. Register 1 goes out as
// 0x0000, 3001 as 0x0BB8 and 35 as 0x0022.
TEST(ModbusFrame, RequestBytesOnTheWire) {
    std::array<uint8_t, kModbusMaxRequest> out{};
    const std::array<uint16_t, 2> outputs = {1, 0x1234};
    const auto rtuRead = [&out](int32_t reg, int32_t count) {
        return Bytes(out.begin(), out.begin() + BuildRtuReadRequest(out, reg, count));
    };
    EXPECT_EQ(rtuRead(1, 34), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x22, 0xC5, 0xD3}));
    EXPECT_EQ(rtuRead(3001, 44), (Bytes{0x01, 0x03, 0x0B, 0xB8, 0x00, 0x2C, 0xC6, 0x16}));

    // Write frame: unit, function 0x10, address 0x0022, count 2, byte count 4, then the values
    // big-endian, then the CRC. That makes 13 bytes.
    const size_t write = BuildRtuWriteRequest(out, outputs.data(), 35, 2);
    ASSERT_EQ(write, 13u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 11),
              (Bytes{0x01, 0x10, 0x00, 0x22, 0x00, 0x02, 0x04, 0x00, 0x01, 0x12, 0x34}));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), WithCrc(Bytes(out.begin(), out.begin() + 11)));

    // The MBAP header holds transaction 0xABCD, protocol 0 and length 6, where 6 counts the unit
    // byte plus the 5-byte read PDU. No CRC follows.
    ASSERT_EQ(BuildTcpReadRequest(out, 0xABCD, 1, 34), 12u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12),
              (Bytes{0xAB, 0xCD, 0, 0, 0, 6, 1, 3, 0, 0, 0, 0x22}));
    // For a write the length is 11: unit, function, two address bytes, two count bytes, byte count
    // and 4 data bytes.
    ASSERT_EQ(BuildTcpWriteRequest(out, 7, outputs.data(), 35, 2), 17u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 17),
              (Bytes{0, 7, 0, 0, 0, 11, 1, 0x10, 0, 0x22, 0, 2, 4, 0, 1, 0x12, 0x34}));
}

TEST(ModbusFrame, BuildersRefuseRangesTheWireCannotCarry) {
    std::array<uint8_t, kModbusMaxRequest> out{};
    const std::array<uint16_t, 128> values{};
    const auto rtuRead = [&out](int32_t reg, int32_t count) {
        return BuildRtuReadRequest(out, reg, count);
    };
    const auto rtuWrite = [&](int32_t count) {
        return BuildRtuWriteRequest(out, values.data(), 1, count);
    };
    const auto tcpRead = [&out](int32_t count) { return BuildTcpReadRequest(out, 0, 1, count); };
    const auto tcpWrite = [&](int32_t count) {
        return BuildTcpWriteRequest(out, 0, values.data(), 1, count);
    };
    struct Case {
        const char* name;
        size_t length;
        // A builder returns 0 when it refuses, and otherwise the frame length.
        size_t expected;  // 0: refused
    };
    const Case cases[] = {
        {"register 0", rtuRead(0, 1), 0},
        {"register 65537", rtuRead(65537, 1), 0},
        {"register 65536", rtuRead(65536, 1), 8},
        {"no registers", rtuRead(1, 0), 0},
        {"room for 7 bytes", BuildRtuReadRequest(std::span<uint8_t>(out.data(), 7), 1, 1), 0},
        // A read reply's byte count has room for 125 registers, a write request's for 123.
        {"RTU read of 125", rtuRead(1, 125), 8},
        {"RTU read of 126", rtuRead(1, 126), 0},
        {"TCP read of 125", tcpRead(125), 12},
        {"TCP read of 126", tcpRead(126), 0},
        {"RTU write of 123", rtuWrite(123), 9 + 246},
        {"RTU write of 124", rtuWrite(124), 0},
        {"RTU write of 128", rtuWrite(128), 0},
        {"TCP write of 123", tcpWrite(123), 13 + 246},
        {"TCP write of 124", tcpWrite(124), 0},
        {"TCP write of 128", tcpWrite(128), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, c.expected) << c.name;
    }
    ASSERT_EQ(rtuRead(65536, 1), 8u);
    EXPECT_EQ(out[2], 0xFF);  // register 65536 is wire address 0xFFFF
    ASSERT_EQ(rtuWrite(123), 255u);
    EXPECT_EQ(out[6], 246);  // byte count
    ASSERT_EQ(tcpWrite(123), 259u);
    // The MBAP length counts from the unit byte on: 7 fixed bytes plus 246 data bytes make 253.
    EXPECT_EQ(out[5], 7 + 246);  // MBAP length
    EXPECT_EQ(out[12], 246);
}

struct ReplyCase {
    const char* name;
    Bytes reply;
    ReplyCheck check;
    ReplyFault fault;
    size_t needed;
    ModbusException exception = ModbusException::None;
};

// The needed length is compared only when the verdict is not Invalid.
void ExpectVerdict(const ReplyCase& c, const ReplyVerdict& v) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.check, c.check);
    EXPECT_EQ(v.fault, c.fault) << to_string(v.fault);
    EXPECT_EQ(v.exception, c.exception) << to_string(v.exception);
    if (c.check != ReplyCheck::Invalid) {
        EXPECT_EQ(v.needed, c.needed);
    }
}

TEST(ModbusFrame, RtuReadRepliesAreCheckedInWireOrder) {
    // A reply to a 2-register read: header of 3 bytes, 4 data bytes, 2 CRC bytes, 9 bytes in all.
    const Bytes good = WithCrc({1, 3, 4, 0x00, 0x0A, 0xFF, 0xF6});
    Bytes badCrc = good;
    badCrc.back() ^= 1;
    // With nothing received, 3 header bytes are needed. Once the byte count 4 is known, the need
    // grows to 3 + 4 + 2 = 9.
    const ReplyCase cases[] = {
        {"empty", {}, ReplyCheck::NeedMore, ReplyFault::None, 3},
        {"header only", {1, 3, 4}, ReplyCheck::NeedMore, ReplyFault::None, 9},
        {"partial data", {1, 3, 4, 0, 10}, ReplyCheck::NeedMore, ReplyFault::None, 9},
        {"complete", good, ReplyCheck::Valid, ReplyFault::None, 9},
        // An exception reply fails on its function byte, before its remaining bytes arrive.
        {"exception",
         {1, 0x83, 2},
         ReplyCheck::Invalid,
         ReplyFault::Exception,
         0,
         ModbusException::IllegalDataAddress},
        {"exception to another function",
         {1, 0x90, 2},
         ReplyCheck::Invalid,
         ReplyFault::WrongFunction,
         0},
        {"corrupted crc", badCrc, ReplyCheck::Invalid, ReplyFault::BadCrc, 0},
        // A sound frame with fewer data bytes than registers asked for must not pass.
        {"short data", WithCrc({1, 3, 2, 0, 10}), ReplyCheck::Invalid, ReplyFault::ShortData, 0},
        // Unit address and a larger byte count are not compared with the request.
        {"other address", WithCrc({9, 3, 6, 0, 10, 0xFF, 0xF6, 0, 0}), ReplyCheck::Valid,
         ReplyFault::None, 11},
    };
    for (const ReplyCase& c : cases) {
        ExpectVerdict(c, CheckRtuReadReply(c.reply, 2));
    }
    std::array<uint16_t, 2> values{};
    // Big-endian pairs: 0x000A decodes to 10, and 0xFFF6 read as signed is -10.
    RegistersFromWire(&good[kRtuReadDataOffset], values.data(), 2);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(static_cast<int16_t>(values[1]), -10);
}

TEST(ModbusFrame, RtuWriteRepliesNeedFunction16AndCrc) {
    // A write reply echoes the address and count, plus the CRC: 8 bytes.
    const Bytes good = WithCrc({1, 0x10, 0, 0x22, 0, 2});
    Bytes badCrc = good;
    // Flips a bit in the CRC's low byte.
    badCrc[6] ^= 0x40;
    // Three bytes decide between an exception and the echo. Only the echo case then asks for the
    // full 8.
    const ReplyCase cases[] = {
        {"header pending", {1, 0x10}, ReplyCheck::NeedMore, ReplyFault::None, 3},
        {"echo pending", {1, 0x10, 0}, ReplyCheck::NeedMore, ReplyFault::None, 8},
        {"complete", good, ReplyCheck::Valid, ReplyFault::None, 8},
        // Five bytes long, where the echo has eight: decided by the first three.
        {"exception",
         {1, 0x90, 4},
         ReplyCheck::Invalid,
         ReplyFault::Exception,
         0,
         ModbusException::ServerDeviceFailure},
        {"exception with crc", WithCrc({1, 0x90, 3}), ReplyCheck::Invalid, ReplyFault::Exception, 0,
         ModbusException::IllegalDataValue},
        {"exception, unlisted code",
         {1, 0x90, 0x42},
         ReplyCheck::Invalid,
         ReplyFault::Exception,
         0,
         static_cast<ModbusException>(0x42)},
        {"other function", {1, 0x03, 4}, ReplyCheck::Invalid, ReplyFault::WrongFunction, 0},
        {"corrupted crc", badCrc, ReplyCheck::Invalid, ReplyFault::BadCrc, 0},
    };
    for (const ReplyCase& c : cases) {
        ExpectVerdict(c, CheckRtuWriteReply(c.reply));
    }
    // An exception code outside the known set is kept as its raw value and only named generically.
    EXPECT_EQ(to_string(static_cast<ModbusException>(0x42)), "unknown exception");
}

// Builds an MBAP header for unit 1, the function and a byte count, then dataBytes bytes of 0x11
// filler. The length field is given separately so that it can disagree with the body.
Bytes TcpReadReply(uint16_t id, uint16_t length, uint8_t function, size_t dataBytes) {
    Bytes reply = {static_cast<uint8_t>(id >> 8),     static_cast<uint8_t>(id),     0, 0,
                   static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 1, function,
                   static_cast<uint8_t>(dataBytes)};
    reply.resize(reply.size() + dataBytes, 0x11);
    return reply;
}

TEST(ModbusFrame, TcpReadRepliesFailAtTheFirstBrokenField) {
    const ReplyCase cases[] = {
        {"header pending", {0, 5, 0}, ReplyCheck::NeedMore, ReplyFault::None, 6},
        {"body pending", Bytes{0, 5, 0, 0, 0, 71}, ReplyCheck::NeedMore, ReplyFault::None, 77},
        {"complete", TcpReadReply(5, 71, 3, 68), ReplyCheck::Valid, ReplyFault::None, 77},
        // A late reply to the previous request.
        {"previous identifier", TcpReadReply(4, 71, 3, 68), ReplyCheck::Invalid,
         ReplyFault::WrongTransaction, 0},
        // An exception reply carries length 3 and fails at the length check.
        {"exception", TcpReadReply(5, 3, 0x83, 0), ReplyCheck::Invalid, ReplyFault::WrongLength, 0},
        {"wrong function", TcpReadReply(5, 71, 4, 68), ReplyCheck::Invalid,
         ReplyFault::WrongFunction, 0},
    };
    for (const ReplyCase& c : cases) {
        // The reply is expected to carry transaction 5 and 34 registers.
        ExpectVerdict(c, CheckTcpReadReply(c.reply, 5, 34));
    }
    const ReplyVerdict late = CheckTcpReadReply(TcpReadReply(4, 71, 3, 68), 5, 34);
    // For a wrong transaction the verdict reports the identifier received and the one expected.
    EXPECT_EQ(late.received, 4);
    EXPECT_EQ(late.expected, 5);
    const ReplyVerdict length = CheckTcpReadReply(TcpReadReply(5, 3, 0x83, 0), 5, 34);
    // For a wrong length, received holds the length field found, here 3.
    EXPECT_EQ(length.received, 3);
}

TEST(ModbusFrame, TcpWriteRepliesCheckIdentifierLengthAndFunction) {
    // Transaction 9 with MBAP length 6: unit, function, and the echoed address and count.
    const Bytes good = {0, 9, 0, 0, 0, 6, 1, 0x10, 0, 0x22, 0, 2};
    const ReplyCase cases[] = {
        {"complete", good, ReplyCheck::Valid, ReplyFault::None, 12},
        {"other identifier",
         {0, 8, 0, 0, 0, 6, 1, 0x10, 0, 0x22, 0, 2},
         ReplyCheck::Invalid,
         ReplyFault::WrongTransaction,
         0},
        {"exception",
         {0, 9, 0, 0, 0, 3, 1, 0x90, 2},
         ReplyCheck::Invalid,
         ReplyFault::Exception,
         0,
         ModbusException::IllegalDataAddress},
        {"exception without its code",
         {0, 9, 0, 0, 0, 2, 1, 0x90},
         ReplyCheck::Invalid,
         ReplyFault::WrongFunction,
         0},
        {"oversized", {0, 9, 0, 0, 1, 4}, ReplyCheck::Invalid, ReplyFault::LengthTooLong, 0},
        {"empty body", {0, 9, 0, 0, 0, 0}, ReplyCheck::Invalid, ReplyFault::WrongFunction, 0},
    };
    for (const ReplyCase& c : cases) {
        ExpectVerdict(c, CheckTcpWriteReply(c.reply, 9));
    }
}

}  // namespace
}  // namespace vantrel
