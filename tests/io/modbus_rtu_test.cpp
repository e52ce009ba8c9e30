// The RTU link and the USB unit against the unit emulator, over a socat pseudo-terminal pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "config/recorder_settings.h"
#include "io/com_port_assignment.h"
#include "io/io_usb.h"
#include "io/lan_config.h"
#include "io/modbus_frame.h"
#include "io/modbus_rtu_client.h"
#include "io/request_buffer.h"
#include "io/unit_information.h"
#include "io/unit_models.h"
#include "modbus_test_support.h"
#include "storage/trace.h"
#include "unit_emulator.h"

namespace vantrel {
namespace {

using emulator::CUnitEmulator;
using emulator::Fault;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// COM number bound to the recorder's end of the pair; numbers from 12 on are nothing special.
constexpr int32_t kPort = 12;
// How long a reply is waited for before the port is given up.
constexpr auto kReplyLimit = CComPort::kReadPollTries * CComPort::kReadPollInterval;

// The fixture runs the emulator in RTU mode on one end of a socat pty pair and binds the other end
// to COM 12. The binding is stored in the scratch data folder, which is declared first so that the
// pair can use its path.
class RtuLink : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pair_.Ready()) << "socat did not make the pty pair";
        ASSERT_TRUE(unit_.StartRtu(pair_.UnitEnd()));
        ASSERT_TRUE(BindComPort(kPort, pair_.RecorderEnd()));
    }

    // Returns the last request the emulator received, or an empty frame if none arrived yet.
    Bytes LastRequest() {
        const auto requests = unit_.RecentRequests();
        return requests.empty() ? Bytes() : requests.back();
    }

    test::ScratchDataFolder folder_;
    test::SocatPair pair_{folder_.Path()};
    CUnitEmulator unit_{kModelSeldenN16, kSeldenN16WriteEnable};
};

TEST_F(RtuLink, ReadsAndWritesWithTheExactRequestBytes) {
    CModbusRtuClient client(kPort);
    ASSERT_TRUE(client.Open());
    unit_.SetRegister(3, 0xFFFE);
    std::array<uint16_t, 34> inputs{};
    // These request bytes match the builder test exactly.
    ASSERT_TRUE(client.ReadRegisters(inputs.data(), 1, 34));
    EXPECT_EQ(LastRequest(), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x22, 0xC5, 0xD3}));
    // Register n lands at index n−1: register 3, set to 0xFFFE, reads back as −2 at index 2.
    EXPECT_EQ(inputs[0], 100);
    EXPECT_EQ(static_cast<int16_t>(inputs[2]), -2);
    EXPECT_EQ(inputs[32], 1);

    std::array<uint16_t, 44> info{};
    ASSERT_TRUE(client.ReadRegisters(info.data(), 3001, 44));
    EXPECT_EQ(LastRequest(), (Bytes{0x01, 0x03, 0x0B, 0xB8, 0x00, 0x2C, 0xC6, 0x16}));
    // Index 3 of the information block, that is register 3004, holds the model code.
    EXPECT_EQ(info[3], kModelSeldenN16);

    const std::array<uint16_t, 2> outputs = {1, 0};
    ASSERT_TRUE(client.WriteRegisters(outputs.data(), 35, 2));
    const Bytes write = LastRequest();
    ASSERT_EQ(write.size(), 13u);
    EXPECT_EQ(Bytes(write.begin(), write.begin() + 11),
              (Bytes{0x01, 0x10, 0x00, 0x22, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(unit_.Register(35), 1);
    EXPECT_EQ(unit_.Register(36), 0);
}

TEST_F(RtuLink, BadRepliesFailTheTransactionButNotTheNextOne) {
    CModbusRtuClient client(kPort);
    ASSERT_TRUE(client.Open());
    struct Case {
        ModbusOp op;
        Fault fault;
        // Null means the failure is silent: only Modbus exceptions produce a trace line.
        const char* trace;  // the reason traced, if any
    };
    const Case cases[] = {
        {ModbusOp::Read, Fault::Exception, "Exception 0x83 code 2: illegal data address\n"},
        {ModbusOp::Read, Fault::BadCrc, nullptr},
        {ModbusOp::Read, Fault::BadLength, nullptr},
        // Five bytes where the echo of a write has eight.
        {ModbusOp::Write, Fault::Exception, "Exception 0x90 code 2: illegal data address\n"},
        {ModbusOp::Write, Fault::BadCrc, nullptr},
    };
    std::array<uint16_t, 34> regs{};
    const auto transact = [&](ModbusOp op) {
        return op == ModbusOp::Read ? client.ReadRegisters(regs.data(), 1, 34)
                                    : client.WriteRegisters(regs.data(), 35, 2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << " " << to_string(c.fault));
        TraceCapture trace;
        // Each fault hits only one request, so the retry right after it must succeed on the same
        // open port.
        unit_.SetFault({c.fault, 1});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(transact(c.op));
        // Each fails on what arrived, well before the reply limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kReplyLimit / 2);
        EXPECT_EQ(trace.Lines(),
                  c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
        EXPECT_TRUE(client.IsOpen());
        ASSERT_TRUE(transact(c.op));
    }
    // The last successful read left register 16's value, 1600, in regs.
    EXPECT_EQ(regs[15], 1600);
}

TEST_F(RtuLink, ReplyThatNeverComesClosesThePortAfterAbout10s) {
    CModbusRtuClient client(kPort);
    ASSERT_TRUE(client.Open());
    // The unit stays silent once: the read then waits out the whole reply limit and closes the
    // port. Reopening and reading must work again.
    unit_.SetFault({Fault::Silent, 1});
    std::array<uint16_t, 34> inputs{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.ReadRegisters(inputs.data(), 1, 34));
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, 9900ms);
    // The limit counts polls of the driver's queue, each of which a loaded machine stretches.
    EXPECT_LT(spent, 2 * kReplyLimit);
    EXPECT_FALSE(client.IsOpen());
    ASSERT_TRUE(client.Open());
    EXPECT_TRUE(client.ReadRegisters(inputs.data(), 1, 34));
}

// With a negative COM number, Open fails and not a single request reaches the emulator.
TEST_F(RtuLink, NegativePortNumberFailsWithoutTouchingThePort) {
    CModbusRtuClient client(-1);
    EXPECT_FALSE(client.Open());
    std::array<uint16_t, 2> regs{};
    EXPECT_FALSE(client.ReadRegisters(regs.data(), 1, 2));
    EXPECT_EQ(unit_.Requests(), 0);
}

// MACHINE selects the expected model. The tests below show that 1 gives kModelTorvikN16, 2 gives
// kModelSeldenN16, and 0 accepts none.
RecorderSettings UsbSettings(uint16_t machine) {
    RecorderSettings settings{};
    SetDefaults(settings);
    settings.CFG_TYPE.COMM = CommType::Usb;
    settings.CFG_COM.COM_PORT = kPort;
    settings.CFG_COM.MACHINE = machine;
    return settings;
}

TEST_F(RtuLink, UsbUnitDeliversInputsAndTakesOutputs) {
    CIoUSB io(UsbSettings(2));
    EXPECT_TRUE(io.WirelessLanCapable());
    EXPECT_TRUE(io.IsUnitPresent(0));
    // Register 1 carries AI1 as a signed value. Setting register 34 to 1 shows up as 1 on both
    // digital inputs.
    unit_.SetRegister(1, static_cast<uint16_t>(-1234));
    unit_.SetRegister(34, 1);
    test::Sample sample;
    // Samples are taken until one is fresh and already holds the new value, since older readings
    // may still arrive first.
    ASSERT_TRUE(test::WaitFor(
        [&] { return test::WaitForFreshSample(io, sample) && sample.ai[0] == -1234; }));
    EXPECT_EQ(sample.ai[15], 1600);
    EXPECT_EQ(sample.di[0], 1);
    EXPECT_EQ(sample.di[1], 1);
    // Fresh flags tell whether a reading arrived since the previous sample.
    EXPECT_EQ(test::Take(io).fresh[17], 0);

    const std::array<int16_t, kDoCount> outputs = {1, 1};
    io.WriteOutputs(outputs);
    EXPECT_TRUE(test::WaitFor([&] { return unit_.Register(35) == 1 && unit_.Register(36) == 1; }));
    EXPECT_EQ(UnitTableEntry(0).modelCode, kModelSeldenN16);
    EXPECT_EQ(UnitAboutText(UnitTableEntry(0)), "SELDEN-N16 (1.2.3)");
    io.Stop();
    // Stopping clears the unit table entry. A healthy run leaves nothing in the log.
    EXPECT_EQ(UnitTableEntry(0).modelCode, 0);
    EXPECT_TRUE(test::LogMessages(folder_).empty());
}

TEST_F(RtuLink, OneErrorPerOutageAndOneOkAtRecovery) {
    CIoUSB io(UsbSettings(2));
    test::Sample sample;
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    // With no count given, the fault hits every request until ClearFault is called.
    unit_.SetFault({Fault::BadCrc});
    const int32_t before = unit_.Requests();
    // Many failed reconnections while the unit is out.
    ASSERT_TRUE(test::WaitFor([&] { return unit_.Requests() > before + 10; }));
    unit_.ClearFault();
    ASSERT_TRUE(test::WaitFor(
        [&] { return test::CountOf(test::LogMessages(folder_), "[USB] I/O OK") == 1; }));
    io.Stop();
    EXPECT_EQ(test::LogMessages(folder_),
              (std::vector<std::string>{"[USB] I/O ERROR", "[USB] I/O OK"}));
}

TEST_F(RtuLink, MissingPortIsLoggedOnceAndRetried) {
    TraceCapture trace;
    RecorderSettings settings = UsbSettings(2);
    settings.CFG_COM.COM_PORT = kPort + 1;  // bound to nothing
    CIoUSB io(settings);
    ASSERT_TRUE(
        test::WaitFor([&] { return std::ranges::count(trace.Lines(), "ERROR_CODE=2\n") >= 3; }));
    io.Stop();
    EXPECT_EQ(test::LogMessages(folder_), std::vector<std::string>{"[USB] I/O ERROR"});
}

TEST_F(RtuLink, WrongModelIsNeverUsedAndRetriedEvery100ms) {
    // TORVIK N16 configured while the unit reports SELDEN N16; and the placeholder of an
    // unknown model, which accepts no model code at all.
    constexpr size_t kAttempts = 5;
    const Bytes information = {0x01, 0x03, 0x0B, 0xB8, 0x00, 0x2C, 0xC6, 0x16};
    for (const uint16_t machine : {1, 0}) {
        SCOPED_TRACE(machine);
        const RecorderSettings settings = UsbSettings(machine);
        RequestSlot slot;
        bool wirelessLan = true;
        // These machines leave the wireless LAN flag cleared.
        const int32_t expected = MakeUsbClient(settings, slot, wirelessLan)->ExpectedModel();
        EXPECT_EQ(expected, machine == 1 ? kModelTorvikN16 : 0);
        EXPECT_FALSE(wirelessLan);
        const int32_t before = unit_.Requests();
        test::PauseProbe<CIoUSBClient> client(expected, settings, slot);
        EXPECT_TRUE(client.IsUnitPresent());
        // The probe stops the client after kAttempts attempts and records every pause it asked
        // for.
        client.HoldAt(kAttempts);
        client.Start();
        ASSERT_TRUE(client.AwaitHold());
        // Each attempt is one information read followed by the 100 ms pause, nothing else.
        EXPECT_EQ(client.Pauses(), std::vector<std::chrono::milliseconds>(kAttempts, 100ms));
        const auto requests = unit_.RecentRequests();
        ASSERT_EQ(unit_.Requests() - before, static_cast<int32_t>(kAttempts));
        EXPECT_TRUE(std::all_of(requests.end() - kAttempts, requests.end(),
                                [&](const Bytes& request) { return request == information; }));
        // No input read was ever made, so the taken sample has no fresh value.
        EXPECT_EQ(client.TakeInputs(true).fresh[0], 0);
    }
    EXPECT_TRUE(test::LogMessages(folder_).empty());
}

TEST_F(RtuLink, AdjustmentAndWirelessLanBlockRequests) {
    unit_.SetModelCode(kModelSeldenN4);
    CIoUSB io(UsbSettings(3));
    test::Sample sample;
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));

    // Gain -500 entered in the dialog is written as 9,500 on AI4's pair 1034/1035.
    auto adjust = std::make_shared<std::vector<uint8_t>>(4);
    const std::array<uint16_t, 2> written = {static_cast<uint16_t>(-20), 10000 - 500};
    RegistersToRequestBuffer(written.data(), adjust->data(), 2);
    // Transfer returns 0 when the request finishes successfully and kRequestFailed otherwise.
    EXPECT_EQ(test::Transfer(io, [&] { io.RequestAdjustment(kRequestWrite, 3, adjust); }), 0);
    EXPECT_EQ(static_cast<int16_t>(unit_.Register(1034)), -20);
    EXPECT_EQ(unit_.Register(1035), 9500);
    auto readBack = std::make_shared<std::vector<uint8_t>>(4);
    EXPECT_EQ(test::Transfer(io, [&] { io.RequestAdjustment(kRequestRead, 3, readBack); }), 0);
    EXPECT_EQ(*readBack, *adjust);

    auto block = std::make_shared<std::vector<uint8_t>>(kLanBlockBytes);
    // 126 bytes are 63 registers, starting at 2001.
    ASSERT_EQ(test::Transfer(io, [&] { io.RequestRegisters(kRequestRead, block, 2001, 126); }), 0);
    LanConfig config = DecodeLanBlock(LanBlockFromBuffer(
        std::span<const uint8_t, kLanBlockBytes>(block->data(), kLanBlockBytes)));
    // The address is stored two octets per register: register 2001 holds 0xC0A8, that is 192 and
    // 168.
    EXPECT_EQ(config.address, (Ipv4Octets{192, 168, 0, 10}));
    EXPECT_EQ(config.ssid, "VANTREL-UNIT");
    config.ssid = "plant-7";
    config.channel = 44;
    LanBlockToBuffer(EncodeLanBlock(config),
                     std::span<uint8_t, kLanBlockBytes>(block->data(), kLanBlockBytes));

    const auto writeRegister = [&](uint16_t value) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(2);
        RegistersToRequestBuffer(&value, bytes->data(), 1);
        return test::Transfer(io, [&] { io.RequestRegisters(kRequestWrite, bytes, 2099, 2); });
    };
    // The block write is bracketed by the write enable code at 2099 and a 0 afterwards. That
    // clears 2099 again.
    ASSERT_EQ(writeRegister(LanWriteEnableCode(kModelSeldenN4)), 0);
    ASSERT_EQ(test::Transfer(io, [&] { io.RequestRegisters(kRequestWrite, block, 2001, 126); }), 0);
    ASSERT_EQ(writeRegister(0), 0);
    EXPECT_EQ(unit_.Register(2099), 0);
    EXPECT_EQ(unit_.Register(2009), 44);
    // The SSID is packed two characters per register with the first one in the low byte. "pl" of
    // "plant-7" gives 'l' << 8 | 'p'.
    EXPECT_EQ(unit_.Register(2015), 'l' << 8 | 'p');
    EXPECT_EQ(unit_.Register(2001), 0xC0A8);
    EXPECT_FALSE(unit_.RefusedLockedWrite());
}

TEST_F(RtuLink, RefusedWirelessLanWriteFailsWellBeforeTheReplyLimit) {
    // Machine 2 reads the unit normally, but the block write below is sent without the enable code
    // first.
    CIoUSB io(UsbSettings(2));
    test::Sample sample;
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    TraceCapture trace;
    // Without the write enable the unit answers the block write with an exception.
    auto block = std::make_shared<std::vector<uint8_t>>(kLanBlockBytes);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(test::Transfer(io, [&] { io.RequestRegisters(kRequestWrite, block, 2001, 126); }),
              kRequestFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kReplyLimit / 2);
    EXPECT_TRUE(unit_.RefusedLockedWrite());
    // The refused write leaves the block as it was.
    EXPECT_EQ(unit_.Register(2001), 0xC0A8);
    EXPECT_EQ(std::ranges::count(trace.Lines(), "Exception 0x90 code 2: illegal data address\n"),
              1);
}

}  // namespace
}  // namespace vantrel
