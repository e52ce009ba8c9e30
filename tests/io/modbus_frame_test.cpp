#include "io/modbus_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes WithCrc(Bytes frame) {
    const uint16_t crc = ModbusCrc16(frame);
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

TEST(ModbusFrame, RequestBytesOnTheWire) {
    std::array<uint8_t, kModbusMaxRequest> out{};
    const std::array<uint16_t, 2> outputs = {1, 0x1234};
    const auto rtuRead = [&out](int32_t reg, int32_t count) {
        return Bytes(out.begin(), out.begin() + BuildRtuReadRequest(out, reg, count));
    };
    EXPECT_EQ(rtuRead(1, 34), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x22, 0xC5, 0xD3}));
    EXPECT_EQ(rtuRead(3001, 44), (Bytes{0x01, 0x03, 0x0B, 0xB8, 0x00, 0x2C, 0xC6, 0x16}));

    const size_t write = BuildRtuWriteRequest(out, outputs.data(), 35, 2);
    ASSERT_EQ(write, 13u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 11),
              (Bytes{0x01, 0x10, 0x00, 0x22, 0x00, 0x02, 0x04, 0x00, 0x01, 0x12, 0x34}));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), WithCrc(Bytes(out.begin(), out.begin() + 11)));

    ASSERT_EQ(BuildTcpReadRequest(out, 0xABCD, 1, 34), 12u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12),
              (Bytes{0xAB, 0xCD, 0, 0, 0, 6, 1, 3, 0, 0, 0, 0x22}));
    ASSERT_EQ(BuildTcpWriteRequest(out, 7, outputs.data(), 35, 2), 17u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 17),
              (Bytes{0, 7, 0, 0, 0, 11, 1, 0x10, 0, 0x22, 0, 2, 4, 0, 1, 0x12, 0x34}));
}

TEST(ModbusFrame, BuildersRefuseRangesTheWireCannotCarry) {
    std::array<uint8_t, kModbusMaxRequest> out{};
    const std::array<uint16_t, kModbusMaxBlock + 1> values{};
    EXPECT_EQ(BuildRtuReadRequest(out, 0, 1), 0u);
    EXPECT_EQ(BuildRtuReadRequest(out, 65537, 1), 0u);
    EXPECT_EQ(BuildRtuReadRequest(out, 1, 0), 0u);
    EXPECT_EQ(BuildTcpReadRequest(out, 0, 1, kModbusMaxBlock + 1), 0u);
    EXPECT_EQ(BuildTcpWriteRequest(out, 0, values.data(), 1, kModbusMaxBlock + 1), 0u);
    EXPECT_EQ(BuildRtuReadRequest(std::span<uint8_t>(out.data(), 7), 1, 1), 0u);
    EXPECT_EQ(BuildRtuReadRequest(out, 65536, 1), 8u);
    EXPECT_EQ(out[2], 0xFF);  // register 65536 is wire address 0xFFFF
    EXPECT_EQ(BuildTcpWriteRequest(out, 0, values.data(), 1, kModbusMaxBlock),
              13u + 2 * kModbusMaxBlock);
}

struct ReplyCase {
    const char* name;
    Bytes reply;
    ReplyCheck check;
    ReplyFault fault;
    size_t needed;
};

void ExpectVerdict(const ReplyCase& c, const ReplyVerdict& v) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.check, c.check);
    EXPECT_EQ(v.fault, c.fault) << to_string(v.fault);
    if (c.check != ReplyCheck::Invalid) {
        EXPECT_EQ(v.needed, c.needed);
    }
}

TEST(ModbusFrame, RtuReadRepliesAreCheckedInWireOrder) {
    const Bytes good = WithCrc({1, 3, 4, 0x00, 0x0A, 0xFF, 0xF6});
    Bytes badCrc = good;
    badCrc.back() ^= 1;
    const ReplyCase cases[] = {
        {"empty", {}, ReplyCheck::NeedMore, ReplyFault::None, 3},
        {"header only", {1, 3, 4}, ReplyCheck::NeedMore, ReplyFault::None, 9},
        {"partial data", {1, 3, 4, 0, 10}, ReplyCheck::NeedMore, ReplyFault::None, 9},
        {"complete", good, ReplyCheck::Valid, ReplyFault::None, 9},
        // An exception reply fails on its function byte, before its remaining bytes arrive.
        {"exception", {1, 0x83, 2}, ReplyCheck::Invalid, ReplyFault::WrongFunction, 0},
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
    RegistersFromWire(&good[kRtuReadDataOffset], values.data(), 2);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(static_cast<int16_t>(values[1]), -10);
}

TEST(ModbusFrame, RtuWriteRepliesNeedFunction16AndCrc) {
    const Bytes good = WithCrc({1, 0x10, 0, 0x22, 0, 2});
    Bytes badCrc = good;
    badCrc[6] ^= 0x40;
    const ReplyCase cases[] = {
        {"partial", {1, 0x10, 0}, ReplyCheck::NeedMore, ReplyFault::None, 8},
        {"complete", good, ReplyCheck::Valid, ReplyFault::None, 8},
        {"exception", WithCrc({1, 0x90, 4, 0, 0, 0}), ReplyCheck::Invalid,
         ReplyFault::WrongFunction, 0},
        {"corrupted crc", badCrc, ReplyCheck::Invalid, ReplyFault::BadCrc, 0},
    };
    for (const ReplyCase& c : cases) {
        ExpectVerdict(c, CheckRtuWriteReply(c.reply));
    }
}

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
        ExpectVerdict(c, CheckTcpReadReply(c.reply, 5, 34));
    }
    const ReplyVerdict late = CheckTcpReadReply(TcpReadReply(4, 71, 3, 68), 5, 34);
    EXPECT_EQ(late.received, 4);
    EXPECT_EQ(late.expected, 5);
    const ReplyVerdict length = CheckTcpReadReply(TcpReadReply(5, 3, 0x83, 0), 5, 34);
    EXPECT_EQ(length.received, 3);
    // Only a block beyond 128 registers could meet the buffer limit.
    EXPECT_EQ(CheckTcpReadReply(TcpReadReply(5, 261, 3, 0), 5, 129).fault,
              ReplyFault::LengthTooLong);
}

TEST(ModbusFrame, TcpWriteRepliesCheckIdentifierLengthAndFunction) {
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
