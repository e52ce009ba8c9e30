#include "engine/rtc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/simulated_clock.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

constexpr int64_t kStartUtcMs = 1710072000050;  // 2024-03-10 12:00:00.050 UTC, a Sunday
constexpr int64_t kStartUtcSeconds = kStartUtcMs / 1000;
constexpr int32_t kJstBias = -32400;  // nine hours east of UTC
constexpr double kPace = 50;          // simulated ms per real ms
constexpr int64_t kJumpAtMs = 2000;   // mid-slot: the clock started at .050

class RtcTest : public ::testing::Test {
  protected:
    // The first count ticks of a clock; the clock is stopped (its threads have ended and
    // written their trace lines) when this returns.
    static std::vector<TickRecord> Run(CClockSource& clock, int count) {
        CRtc rtc(clock);
        std::vector<TickRecord> ticks;
        for (int i = 0; i < count; ++i) {
            ticks.push_back(*rtc.Mailbox().Fetch());
        }
        return ticks;
    }

    // The ticks as the engine hands them on: a tick equal to its predecessor is dropped.
    static std::vector<int64_t> Distinct(const std::vector<TickRecord>& ticks) {
        std::vector<int64_t> values;
        for (const TickRecord& tick : ticks) {
            if (values.empty() || values.back() != tick.timeValue) {
                values.push_back(tick.timeValue);
            }
        }
        return values;
    }

    static std::vector<int64_t> Steps(const std::vector<int64_t>& values) {
        std::vector<int64_t> steps;
        for (size_t i = 1; i < values.size(); ++i) {
            steps.push_back(values[i] - values[i - 1]);
        }
        return steps;
    }

    static int CountOrigin(const std::vector<TickRecord>& ticks, TickOrigin origin) {
        return static_cast<int>(std::ranges::count_if(
            ticks, [origin](const TickRecord& tick) { return tick.origin == origin; }));
    }

    TraceCapture trace_;
};

TEST_F(RtcTest, SteadyStateTicksEvery100msWithLocalCalendarAndNoTrace) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    const std::vector<TickRecord> ticks = Run(clock, 50);

    const TickRecord& first = ticks.front();
    EXPECT_EQ(first.timeValue, (kStartUtcSeconds + kJstBias) * 1000 + 100);
    EXPECT_EQ(first.year, 2024);
    EXPECT_EQ(first.month, 3);
    EXPECT_EQ(first.day, 10);
    EXPECT_EQ(first.hour, 21);
    EXPECT_EQ(first.minute, 0);
    EXPECT_EQ(first.second, 0);
    EXPECT_EQ(first.millisecond, 100);
    EXPECT_EQ(first.weekday, 0);
    EXPECT_EQ(first.zoneState, ZoneState::Standard);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].timeValue - ticks[i - 1].timeValue, 100) << i;
        EXPECT_EQ(ticks[i].millisecond, ticks[i].timeValue % 1000) << i;
        EXPECT_EQ(ticks[i].origin, TickOrigin::Primary) << i;
    }
    EXPECT_TRUE(trace_.Lines().empty());
}

TEST_F(RtcTest, ForwardSecondIsFilledByFastCatchUp) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.JumpAt(kJumpAtMs, 1000);
    const std::vector<TickRecord> ticks = Run(clock, 90);

    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"Sampling -- Fast -- Start.\n",
                                                        "Sampling -- Fast -- End.\n"}));
    const std::vector<int64_t> steps = Steps(Distinct(ticks));
    EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
    // Ten skipped slots, plus the backlog that builds up while catching up.
    EXPECT_GE(CountOrigin(ticks, TickOrigin::Fast), 10);
    EXPECT_EQ(CountOrigin(ticks, TickOrigin::Slow), 0);
    EXPECT_EQ(ticks.back().origin, TickOrigin::Primary);
}

TEST_F(RtcTest, BackwardSecondIsAbsorbedBySlowCatchUp) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.JumpAt(kJumpAtMs, -1000);
    const std::vector<TickRecord> ticks = Run(clock, 90);

    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"Sampling -- Slow -- Start.\n",
                                                        "Sampling -- Slow -- End.\n"}));
    const std::vector<int64_t> steps = Steps(Distinct(ticks));
    EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
    // The wall clock went back ten slots; ticks kept advancing until it caught up.
    EXPECT_GE(CountOrigin(ticks, TickOrigin::Slow), 10);
    EXPECT_EQ(CountOrigin(ticks, TickOrigin::Fast), 0);
    EXPECT_EQ(ticks.back().origin, TickOrigin::Primary);
}

TEST_F(RtcTest, SteadyStateWakesOncePerSlot) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    Run(clock, 50);
    CalendarTime now;
    clock.ReadUtc(now);
    const int64_t slots = ((SecondsFromCalendar(now) - kStartUtcSeconds) * 1000 + now.millisecond -
                           kStartUtcMs % 1000) /
                          kTickMs;
    // One sleep to reach the first boundary and one per slot after it; polling towards a
    // boundary would show as several sleeps per slot. The 50th tick is made 49 slots in.
    EXPECT_GE(slots, 49);
    EXPECT_LE(clock.ClockThreadSleeps(), slots + 1);
}

TEST_F(RtcTest, JumpsAroundSlotBoundariesNeitherMissNorDoubleASlot) {
    struct Case {
        int64_t atMs;     // simulated time of the jump; boundaries fall at 50, 150, ...
        int64_t deltaMs;  // how far the wall clock moves
        const char* catchUp;
    };
    const Case cases[] = {
        {kJumpAtMs + 50, -30, nullptr},  // at a boundary, back into the slot just left
        {kJumpAtMs + 50, -150, "Slow"},  // at a boundary, back into the slot before that
        {kJumpAtMs + 50, 30, nullptr},   // at a boundary, forward within the new slot
        {kJumpAtMs + 50, 99, nullptr},   // to the last millisecond of the new slot
        {kJumpAtMs + 50, 100, "Fast"},   // exactly one slot forward
        {kJumpAtMs + 49, 1, nullptr},    // one millisecond before a boundary, onto it
        {kJumpAtMs, 250, "Fast"},        // mid-slot, two and a half slots forward
        {kJumpAtMs, -250, "Slow"},       // mid-slot, two and a half slots back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atMs << " " << c.deltaMs);
        trace_.Clear();
        CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
        clock.JumpAt(c.atMs, c.deltaMs);
        const std::vector<TickRecord> ticks = Run(clock, 60);

        const std::vector<int64_t> steps = Steps(Distinct(ticks));
        EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
        const std::vector<std::string> expected =
            c.catchUp == nullptr
                ? std::vector<std::string>{}
                : std::vector<std::string>{std::string("Sampling -- ") + c.catchUp + " -- Start.\n",
                                           std::string("Sampling -- ") + c.catchUp + " -- End.\n"};
        EXPECT_EQ(trace_.Lines(), expected);
    }
}

TEST_F(RtcTest, TenMinuteJumpsAreNotSmoothed) {
    for (const int64_t jump : {int64_t{600000}, int64_t{-600000}}) {
        trace_.Clear();
        CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
        clock.JumpAt(kJumpAtMs, jump);
        const std::vector<TickRecord> ticks = Run(clock, 40);

        const std::vector<int64_t> steps = Steps(Distinct(ticks));
        // The next slot after the jump: the jump plus one slot.
        EXPECT_EQ(std::ranges::count(steps, jump + 100), 1) << jump;
        EXPECT_EQ(std::ranges::count(steps, 100), static_cast<long>(steps.size()) - 1) << jump;
        EXPECT_TRUE(trace_.Lines().empty()) << jump;
    }
}

TEST_F(RtcTest, DaylightSavingMovesCalendarFieldsNotTimeValues) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.SetDaylightFrom(kStartUtcSeconds + 3, true);
    const std::vector<TickRecord> ticks = Run(clock, 60);

    const std::vector<int64_t> steps = Steps(Distinct(ticks));
    EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
    EXPECT_EQ(ticks.size(), steps.size() + 1);
    for (const TickRecord& tick : ticks) {
        const bool daylight = tick.timeValue / 1000 - kJstBias >= kStartUtcSeconds + 3;
        EXPECT_EQ(tick.zoneState, daylight ? ZoneState::Daylight : ZoneState::Standard);
        EXPECT_EQ(tick.hour, daylight ? 22 : 21);
    }
    EXPECT_TRUE(trace_.Lines().empty());
}

TEST_F(RtcTest, CatchUpTicksCarryCalendarOfTheirSlotAcrossDaylightChange) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.SetDaylightFrom(kStartUtcSeconds + 3, true);
    clock.JumpAt(kJumpAtMs, 1000);
    const std::vector<TickRecord> ticks = Run(clock, 90);

    ASSERT_GE(CountOrigin(ticks, TickOrigin::Fast), 10);
    for (const TickRecord& tick : ticks) {
        const bool daylight = tick.timeValue / 1000 - kJstBias >= kStartUtcSeconds + 3;
        EXPECT_EQ(tick.hour, daylight ? 22 : 21) << tick.timeValue;
        EXPECT_EQ(tick.zoneState, daylight ? ZoneState::Daylight : ZoneState::Standard);
        EXPECT_EQ(tick.second, (tick.timeValue / 1000) % 60) << tick.timeValue;
        EXPECT_EQ(tick.millisecond, tick.timeValue % 1000);
    }
}

TEST_F(RtcTest, JumpDuringFastCatchUpEndsItWithError) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.JumpAt(kJumpAtMs, 1000);
    clock.JumpAt(kJumpAtMs + 500, 1000);  // the catch-up takes about 2.5 s
    const std::vector<TickRecord> ticks = Run(clock, 90);

    const std::vector<std::string> lines = trace_.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Sampling -- Fast -- Start.\n");
    EXPECT_EQ(lines[1].rfind("Sampling -- Fast diff -- Error[", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Sampling -- Fast -- End.\n");
    // The slots left unfilled show as one gap in the time values.
    const std::vector<int64_t> steps = Steps(Distinct(ticks));
    EXPECT_EQ(std::ranges::count_if(steps, [](int64_t step) { return step != 100; }), 1);
}

TEST_F(RtcTest, StopDuringCatchUpEndsBothThreads) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, kPace);
    clock.JumpAt(kJumpAtMs, -1000);
    {
        CRtc rtc(clock);
        while (rtc.Mailbox().Fetch()->origin != TickOrigin::Slow) {
        }
    }
    EXPECT_EQ(trace_.Lines(), (std::vector<std::string>{"Sampling -- Slow -- Start.\n",
                                                        "Sampling -- Slow -- End.\n"}));
}

TEST_F(RtcTest, TickRingReusesSlotZeroAfter12000Ticks) {
    CSimulatedClock clock(kStartUtcMs, kJstBias, 0);
    CRtc rtc(clock);
    const TickRecord* first = rtc.Mailbox().Fetch();
    const TickRecord* tick = nullptr;
    for (int i = 1; i <= CRtc::kTickRingSize; ++i) {
        tick = rtc.Mailbox().Fetch();
    }
    EXPECT_EQ(tick, first);
}

}  // namespace
}  // namespace vantrel
