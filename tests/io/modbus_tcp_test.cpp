// The TCP link and the LAN units against unit emulators on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "config/recorder_settings.h"
#include "io/io_tcp.h"
#include "io/modbus_tcp_client.h"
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
using Clock = std::chrono::steady_clock;
using test::kLoadMargin;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::ranges::find(lines, line) != lines.end();
}

// Time for a client's deadlines that moves on by one wait step each time the client looks at
// it, however long the machine takes: a wait's length in this time counts its steps.
class SteppingTime {
  public:
    Clock::time_point Now() { return Clock::time_point(Clock::duration(now_.fetch_add(kStep))); }
    Clock::duration Since() const { return Clock::duration(now_.load()); }

  private:
    static constexpr Clock::rep kStep = Clock::duration(CModbusTCPClient::kWaitStep).count();
    std::atomic<Clock::rep> now_{0};
};

class TcpLink : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(unit_.StartTcp(0)); }

    // Runs attempt, which must fail by a time-out of the given length on time_: it lasts at
    // least that long, and not a step beyond the few looks of the waits around it.
    void ExpectTimeOutAfter(std::chrono::seconds timeout, const std::function<bool()>& attempt) {
        const Clock::duration start = time_.Since();
        EXPECT_FALSE(attempt());
        const Clock::duration spent = time_.Since() - start;
        EXPECT_GE(spent, timeout);
        EXPECT_LE(spent, timeout + 4 * CModbusTCPClient::kWaitStep);
    }

    bool Connect() { return client_.Connect("127.0.0.1", unit_.Port(), 0, run_); }

    Bytes LastRequest() {
        const auto requests = unit_.RecentRequests();
        return requests.empty() ? Bytes() : requests.back();
    }

    test::ScratchDataFolder folder_;
    CUnitEmulator unit_{kModelSeldenN16, kSeldenN16WriteEnable};
    std::atomic<int32_t> run_{1};
    std::atomic<int32_t> timeout_{1};
    std::atomic<int32_t> timeoutReads_{0};  // one at the start of every wait
    SteppingTime time_;
    CModbusTCPClient client_{[this](int32_t) {
                                 ++timeoutReads_;
                                 return timeout_.load();
                             },
                             [this] { return time_.Now(); }};
};

TEST_F(TcpLink, RequestsCarryConsecutiveTransactionIdentifiers) {
    ASSERT_TRUE(Connect());
    client_.SetTransactionCounter(0xFFFF);
    std::array<uint16_t, 34> inputs{};
    ASSERT_TRUE(client_.ReadRegisters(inputs.data(), 1, 34));
    EXPECT_EQ(LastRequest(), (Bytes{0xFF, 0xFF, 0, 0, 0, 6, 1, 3, 0, 0, 0, 0x22}));
    EXPECT_EQ(inputs[0], 100);
    const std::array<uint16_t, 2> outputs = {0, 1};
    ASSERT_TRUE(client_.WriteRegisters(outputs.data(), 35, 2));
    // The identifier wraps to 0 after 65,535; writes count like reads.
    EXPECT_EQ(LastRequest(), (Bytes{0, 0, 0, 0, 0, 11, 1, 0x10, 0, 0x22, 0, 2, 4, 0, 0, 0, 1}));
    EXPECT_EQ(unit_.Register(36), 1);
    std::array<uint16_t, 44> information{};
    ASSERT_TRUE(client_.ReadRegisters(information.data(), 3001, 44));
    EXPECT_EQ(LastRequest()[1], 1);
}

TEST_F(TcpLink, BrokenRepliesFailWithTheirTrace) {
    ASSERT_TRUE(Connect());
    struct Case {
        Fault fault;
        std::string trace;
    };
    client_.SetTransactionCounter(0x40);
    const Case cases[] = {
        {Fault::WrongTransaction, "Error ID 0x3f 0x40\n"},
        {Fault::Exception, "Error Length[1] Count=34 Length=3\n"},
        {Fault::BadLength, "Error Length[1] Count=34 Length=73\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_string(c.fault));
        ASSERT_TRUE(Connect());
        unit_.SetFault({c.fault, 1});
        TraceCapture trace;
        std::array<uint16_t, 34> inputs{};
        EXPECT_FALSE(client_.ReadRegisters(inputs.data(), 1, 34));
        EXPECT_TRUE(Contains(trace.Lines(), c.trace));
    }
    // Write failures carry no trace.
    ASSERT_TRUE(Connect());
    unit_.SetFault({Fault::Exception, 1});
    TraceCapture trace;
    const std::array<uint16_t, 2> outputs = {1, 1};
    EXPECT_FALSE(client_.WriteRegisters(outputs.data(), 35, 2));
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(TcpLink, LeftoverBytesAreDiscardedBeforeTheNextRequest) {
    ASSERT_TRUE(Connect());
    unit_.SetFault({Fault::Duplicate, 1});
    std::array<uint16_t, 34> inputs{};
    // The copy travels in the same write as the reply, so it waits on the socket now.
    ASSERT_TRUE(client_.ReadRegisters(inputs.data(), 1, 34));
    TraceCapture trace;
    ASSERT_TRUE(client_.ReadRegisters(inputs.data(), 1, 34));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Gomi data...len=77\n"}));
}

TEST_F(TcpLink, MissingReplyGivesUpAfterTimeout) {
    ASSERT_TRUE(Connect());
    unit_.SetFault({Fault::Silent, 1});
    TraceCapture trace;
    std::array<uint16_t, 34> inputs{};
    ExpectTimeOutAfter(1s, [&] { return client_.ReadRegisters(inputs.data(), 1, 34); });
    EXPECT_TRUE(Contains(trace.Lines(), "SOCKET_rcvdata select len=6 recv_len=0\n"));
    EXPECT_TRUE(Contains(trace.Lines(), "Error SOCKET_rcvdata\n"));
}

TEST_F(TcpLink, ConnectToAnUnreachableUnitTakesTimeoutReadAtEachWait) {
    test::BlackholeListener blackhole;
    ASSERT_TRUE(blackhole.Ready());
    // Each wait reads TIMEOUT anew, so a changed setting applies to the same client: the
    // second attempt lasts the longer time.
    for (const int32_t seconds : {1, 2}) {
        timeout_ = seconds;
        ExpectTimeOutAfter(std::chrono::seconds(seconds),
                           [&] { return client_.Connect("127.0.0.1", blackhole.Port(), 0, run_); });
        EXPECT_FALSE(client_.IsOpen());
    }

    // A stop request ends the wait long before its 30 s.
    timeout_ = 30;
    const int32_t readsBefore = timeoutReads_;
    std::thread stop([&] {
        EXPECT_TRUE(test::WaitFor([&] { return timeoutReads_ > readsBefore; }));
        run_ = 0;
    });
    const Clock::duration start = time_.Since();
    EXPECT_FALSE(client_.Connect("127.0.0.1", blackhole.Port(), 0, run_));
    stop.join();
    EXPECT_LT(time_.Since() - start, 30s);
}

TEST_F(TcpLink, RefusedAddressesFailAtOnce) {
    EXPECT_FALSE(client_.Connect("not an address", unit_.Port(), 0, run_));
    EXPECT_FALSE(client_.Connect("127.0.0.1", 1, 0, run_));
    std::array<uint16_t, 2> regs{};
    EXPECT_FALSE(client_.ReadRange(regs.data(), 1, 0));  // no socket: even an empty range fails
}

// LAN settings with one target per emulator; machine 0 leaves a position empty.
RecorderSettings LanSettings(uint16_t count,
                             const std::vector<std::pair<uint16_t, uint16_t>>& targets) {
    RecorderSettings settings{};
    SetDefaults(settings);
    settings.CFG_TYPE.COMM = CommType::Lan;
    settings.CFG_LAN.COUNT = count;
    for (size_t k = 0; k < targets.size(); ++k) {
        TargetSettings& target = settings.CFG_LAN.TARGET[k];
        std::strcpy(target.IPADR, "127.0.0.1");
        target.PORT = targets[k].first;
        target.MACHINE = targets[k].second;
        target.TIMEOUT = 1;
    }
    return settings;
}

class LanUnits : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int32_t k = 0; k < 4; ++k) {
            units_.push_back(std::make_unique<CUnitEmulator>(kModelSeldenN4, kSeldenN4WriteEnable));
            ASSERT_TRUE(units_[k]->StartTcp(0));
            for (int32_t reg = 1; reg <= 16; ++reg) {
                units_[k]->SetRegister(reg, static_cast<uint16_t>(1000 * (k + 1) + reg));
            }
            units_[k]->SetRegister(33, static_cast<uint16_t>(k % 2));
        }
    }

    uint16_t Port(int32_t k) { return units_[k]->Port(); }
    // LAN inputs count as fresh before the first reading; wait for the unit to be polled.
    bool WaitForPolling(int32_t k) {
        const int32_t before = units_[k]->Requests();
        return test::WaitFor([&] { return units_[k]->Requests() >= before + 3; });
    }

    test::ScratchDataFolder folder_;
    std::vector<std::unique_ptr<CUnitEmulator>> units_;
};

TEST_F(LanUnits, FourUnitsWithPlaceholdersMapFourChannelsEach) {
    // Units 0 and 2 configured (SELDEN N4), 1 and 3 left empty.
    CIoTCP io(LanSettings(4, {{Port(0), 2}, {Port(1), 0}, {Port(2), 2}, {Port(3), 0}}),
              [](int32_t) { return 1; });
    EXPECT_FALSE(io.WirelessLanCapable());
    test::Sample sample;
    ASSERT_TRUE(test::WaitFor([&] {
        sample = test::Take(io);
        return sample.ai[0] == 1001 && sample.ai[8] == 3001;
    }));
    const std::array<int16_t, 16> expected = {1001, 1002, 1003, 1004, 0, 0, 0, 0,
                                              3001, 3002, 3003, 3004, 0, 0, 0, 0};
    EXPECT_EQ(sample.ai, expected);
    // Placeholders report zeros that count as fresh; LAN flags are not reset by reading.
    EXPECT_TRUE(std::ranges::all_of(sample.fresh, [](uint8_t f) { return f == 1; }));
    EXPECT_EQ(test::Take(io).fresh[0], 1);
    EXPECT_EQ(sample.di[0], 0);  // unit 0 DI1
    EXPECT_EQ(sample.di[1], 0);  // unit 1 is a placeholder
    for (int32_t channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(io.IsUnitPresent(channel), channel / 4 == 0 || channel / 4 == 2) << channel;
    }
    EXPECT_EQ(UnitTableEntry(2).modelCode, kModelSeldenN4);
    EXPECT_EQ(UnitTableEntry(1).modelCode, 0);

    // The adjustment of AI10 addresses registers 1014 and 1015 of the unit at position 2.
    auto adjust = std::make_shared<std::vector<uint8_t>>(4);
    const std::array<uint16_t, 2> values = {7, 10000 - 500};
    RegistersToRequestBuffer(values.data(), adjust->data(), 2);
    EXPECT_EQ(test::Transfer(
                  io, [&] { io.RequestAdjustment(kRequestWrite, 9, adjust); }, 9),
              0);
    EXPECT_EQ(units_[2]->Register(1014), 7);
    EXPECT_EQ(units_[2]->Register(1015), 9500);
    EXPECT_EQ(units_[0]->Register(1014), 0);
    auto readBack = std::make_shared<std::vector<uint8_t>>(4);
    EXPECT_EQ(test::Transfer(
                  io, [&] { io.RequestAdjustment(kRequestRead, 9, readBack); }, 9),
              0);
    EXPECT_EQ(*readBack, *adjust);
    // An empty position never completes a request, however long the units around it poll on:
    // the requester times out and cancels.
    io.RequestAdjustment(kRequestRead, 5, readBack);
    ASSERT_TRUE(WaitForPolling(0));
    ASSERT_TRUE(WaitForPolling(2));
    EXPECT_EQ(io.RequestStatus(5), kRequestRead);
    io.CancelRequest(5);
    EXPECT_EQ(io.RequestStatus(5), kRequestDone);
}

TEST_F(LanUnits, TwoUnitsShareTheInputsAndTheOutputs) {
    CIoTCP io(LanSettings(2, {{Port(0), 2}, {Port(1), 2}}), [](int32_t) { return 1; });
    test::Sample sample;
    ASSERT_TRUE(test::WaitFor([&] {
        sample = test::Take(io);
        return sample.ai[0] == 1001 && sample.ai[8] == 2001;
    }));
    EXPECT_EQ(sample.ai[7], 1008);
    EXPECT_EQ(sample.ai[15], 2008);
    EXPECT_EQ(sample.di[0], 0);
    EXPECT_EQ(sample.di[1], 1);  // DI2 is unit 1's DI1
    EXPECT_TRUE(io.IsUnitPresent(15));

    const std::array<int16_t, kDoCount> outputs = {1, 1};
    io.WriteOutputs(outputs);
    EXPECT_TRUE(test::WaitFor(
        [&] { return units_[0]->Register(35) == 1 && units_[1]->Register(35) == 1; }));
    // DO2 goes to unit 1's first output; unit 0's second output is always 0.
    EXPECT_EQ(units_[0]->Register(36), 0);
    EXPECT_EQ(units_[1]->Register(36), 0);
}

TEST_F(LanUnits, OneErrorPerOutageAndOneOkAtRecovery) {
    CIoTCP io(LanSettings(1, {{Port(0), 2}}), [](int32_t) { return 1; });
    test::Sample sample;
    ASSERT_TRUE(WaitForPolling(0));
    const int32_t before = units_[0]->Connections();
    units_[0]->SetFault({Fault::CloseConnection});
    ASSERT_TRUE(test::WaitFor([&] { return units_[0]->Connections() > before + 2; }));
    EXPECT_EQ(test::Take(io).fresh[0], 0);
    units_[0]->ClearFault();
    ASSERT_TRUE(test::WaitFor(
        [&] { return test::CountOf(test::LogMessages(folder_), "[0] I/O OK") == 1; }));
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    io.Stop();
    EXPECT_EQ(test::LogMessages(folder_),
              (std::vector<std::string>{"[0] I/O ERROR", "[0] I/O OK"}));
}

TEST_F(LanUnits, RefusedConnectionIsLoggedOnceAndRetried) {
    const uint16_t closed = Port(3);
    units_[3]->Stop();
    TraceCapture trace;
    CIoTCP io(LanSettings(1, {{closed, 2}}), [](int32_t) { return 1; });
    ASSERT_TRUE(test::WaitFor([&] {
        return std::ranges::count(trace.Lines(), "IoTCPClient[0] Connection error.\n") >= 3;
    }));
    EXPECT_EQ(test::Take(io).fresh[0], 0);
    io.Stop();
    EXPECT_EQ(test::LogMessages(folder_), std::vector<std::string>{"[0] I/O ERROR"});
}

TEST_F(LanUnits, LateReplyRebuildsTheConnection) {
    TraceCapture trace;
    CIoTCP io(LanSettings(1, {{Port(0), 2}}), [](int32_t) { return 1; });
    test::Sample sample;
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    units_[0]->SetFault({Fault::WrongTransaction, 1, 1});
    ASSERT_TRUE(test::WaitFor([&] { return units_[0]->Connections() == 2; }));
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    io.Stop();
    const auto lines = trace.Lines();
    const auto idError = std::ranges::find_if(
        lines, [](const std::string& line) { return line.starts_with("Error ID "); });
    ASSERT_NE(idError, lines.end());
    EXPECT_TRUE(std::next(idError)->starts_with("IoTCPClient[0] Read Disconnect<Count="));
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::string& line) {
                                        return line.starts_with("IoTCPClient[0] Connect<Count=");
                                    }),
              2);
}

TEST_F(LanUnits, RequestPendingWhileAPollingReadFailsIsServedOnANewConnection) {
    CIoTCP io(LanSettings(1, {{Port(0), 2}}), [](int32_t) { return 1; });
    test::Sample sample;
    ASSERT_TRUE(test::WaitForFreshSample(io, sample));
    units_[0]->SetRegister(1004, 12);
    // The next polling read goes unanswered past the 1 s time-out; the request arrives meanwhile.
    units_[0]->SetFault({Fault::Silent, 1, 1});
    ASSERT_TRUE(test::WaitFor([&] { return units_[0]->FaultedRequests() == 1; }));
    auto readBack = std::make_shared<std::vector<uint8_t>>(4);
    EXPECT_EQ(test::Transfer(
                  io, [&] { io.RequestAdjustment(kRequestRead, 0, readBack); }, 0),
              kRequestDone);
    std::array<uint16_t, 2> values{};
    RegistersFromRequestBuffer(readBack->data(), values.data(), 2);
    EXPECT_EQ(values[0], 12);
    EXPECT_EQ(units_[0]->Connections(), 2);
}

TEST_F(LanUnits, WrongModelIsNeverUsedAndRetriedEverySecond) {
    TraceCapture trace;
    // SELDEN N16 configured at position 0, the unit reports SELDEN N4.
    const RecorderSettings settings = LanSettings(1, {{Port(0), 1}});
    const auto timeout = [](int32_t) { return 1; };
    RequestSlot slot;
    const int32_t expected = MakeTcpClient(0, settings, slot, timeout)->ExpectedModel();
    EXPECT_EQ(expected, kModelSeldenN16);
    test::PauseProbe<CIoTCPClient> client(expected, 0, settings, slot, timeout);
    client.HoldAt(3);
    client.Start();
    ASSERT_TRUE(client.AwaitHold());
    // Three attempts, each followed by the 1 s pause and nothing else.
    EXPECT_EQ(client.Pauses(), std::vector<std::chrono::milliseconds>(3, 1000ms));
    EXPECT_EQ(units_[0]->Connections(), 3);
    EXPECT_EQ(test::CountOf(trace.Lines(), "IoTCPClient[0] Machine-code error.\n"), 3u);
    EXPECT_EQ(client.TakeInputs(false).fresh[0], 0);
    client.Stop();
    EXPECT_TRUE(test::LogMessages(folder_).empty());
}

TEST_F(LanUnits, StopEndsEveryUnitWithinAStep) {
    test::BlackholeListener blackhole;
    ASSERT_TRUE(blackhole.Ready());
    // Unit 1 hangs in its connection attempt, unit 0 in a reply that never comes.
    auto io = std::make_unique<CIoTCP>(
        LanSettings(4, {{Port(0), 2}, {blackhole.Port(), 2}, {Port(2), 2}, {Port(3), 2}}),
        [](int32_t) { return 30; });
    ASSERT_TRUE(WaitForPolling(0));
    units_[0]->SetFault({Fault::Silent});
    ASSERT_TRUE(test::WaitFor([&] { return units_[0]->FaultedRequests() >= 1; }));
    const auto start = Clock::now();
    io.reset();
    // One 100 ms step, not the 30 s time-out.
    EXPECT_LT(Clock::now() - start, CModbusTCPClient::kWaitStep + kLoadMargin);
}

}  // namespace
}  // namespace vantrel
