/*
 * Tests the demo input source at two levels. DemoStep is a pure step function: each call advances
 * the shared counters and fills the analog wave, the square-wave digital inputs and the fresh
 * flags. These tests pin its values step by step. CIoDEMO runs that step on its own thread at a
 * given period. The tests use an hour-long period so that one object makes exactly one step, then
 * check that ReadInputs clears the fresh flags and that the counters carry over from one demo
 * object to the next.
 */
#include "io/io_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "io/create_io.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// A period that never elapses during a test: the generator makes exactly one step.
constexpr std::chrono::milliseconds kOneStepOnly = std::chrono::hours(1);

// Defaults with the communication type set to Demo; ComputeCheckValues runs last, so it sees the
// changed type.
RecorderSettings DemoSettings() {
    RecorderSettings settings{};
    SetDefaults(settings);
    settings.CFG_TYPE.COMM = CommType::Demo;
    ComputeCheckValues(settings);
    return settings;
}

struct Reading {
    std::array<uint8_t, kFreshCount> fresh{};
    std::array<int16_t, kAiCount> ai{};
    std::array<int16_t, kDiCount> di{};
};

// Wraps one ReadInputs call. In the demo each read clears the fresh flags, so two calls in a row
// return different flags.
Reading Read(CIo& io) {
    Reading r;
    io.ReadInputs(r.fresh, r.ai, r.di);
    return r;
}

// Waits for a reading with fresh values: the generator's next step (the first one runs as soon
// as its thread does).
Reading FreshReading(CIo& io) {
    // Polls every 1 ms with no timeout, so a generator that never steps hangs the test. Only
    // channel 0's fresh flag is looked at.
    for (;;) {
        Reading r = Read(io);
        if (r.fresh[0] == 1) {
            return r;
        }
        std::this_thread::sleep_for(1ms);
    }
}

TEST(DemoGenerator, WaveValuesOfTheFirstSteps) {
    DemoCounters counters;
    DemoValues values;
    DemoStep(counters, values);
    // The 16 channels are one sine of amplitude 25000 at phase steps of an eighth of a half
    // period. For example channel 1 is 25000·sin 22.5° = 9567.
    const std::array<int16_t, kAiCount> first = {0,      9567,   17677,  23096, 25000,  23096,
                                                 17677,  9567,   0,      -9567, -17677, -23096,
                                                 -25000, -23096, -17677, -9567};
    EXPECT_EQ(values.ai, first);
    DemoStep(counters, values);
    // One step later channel 0 has risen from 0 to 19, and channel 4 has dropped from its 25000
    // peak to 24999.
    EXPECT_EQ(values.ai[0], 19);
    EXPECT_EQ(values.ai[4], 24999);
    // 2049 calls in all leave the wave at step 2048, where channel 0 reaches the 25000 peak.
    for (int step = 2; step <= 2048; ++step) {
        DemoStep(counters, values);
    }
    EXPECT_EQ(values.ai[0], 25000);
}

TEST(DemoGenerator, SquareWaveAndCountersWrap) {
    DemoCounters counters;
    DemoValues values;
    for (int period = 0; period < 2; ++period) {
        for (int step = 0; step < kDemoSquareSteps; ++step) {
            DemoStep(counters, values);
            // In each square period the first 513 steps give 0 and the rest give 1, on both
            // digital inputs.
            const int16_t expected = step < 513 ? 0 : 1;
            ASSERT_EQ(values.di[0], expected) << period << " " << step;
            ASSERT_EQ(values.di[1], expected) << period << " " << step;
        }
    }
    // Two full square periods bring the square counter back to 0.
    EXPECT_EQ(counters.square, 0);
    // This loop brings the total number of calls to kDemoWaveSteps, so the wave counter wraps to 0
    // too.
    for (int step = 2 * kDemoSquareSteps; step < kDemoWaveSteps; ++step) {
        DemoStep(counters, values);
    }
    EXPECT_EQ(counters.wave, 0);
    EXPECT_EQ(values.fresh, (std::array<uint8_t, kFreshCount>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                              1, 1, 1, 1, 1}));
}

// With only one step, a second read returns the same values but all fresh flags are 0. The demo
// reports no unit present.
TEST(IoDemo, SecondReadWithoutStepHasNoFreshValues) {
    CIoDEMO demo(DemoSettings(), kOneStepOnly);
    const Reading first = FreshReading(demo);
    EXPECT_TRUE(std::ranges::all_of(first.fresh, [](uint8_t f) { return f == 1; }));
    const Reading second = Read(demo);
    EXPECT_TRUE(std::ranges::all_of(second.fresh, [](uint8_t f) { return f == 0; }));
    EXPECT_EQ(second.ai, first.ai);
    EXPECT_EQ(second.di, first.di);
    EXPECT_FALSE(demo.IsUnitPresent(0));
}

// The wave step whose values these are.
int WaveStepOf(const std::array<int16_t, kAiCount>& ai) {
    // Brute-force search: runs one DemoStep from each start DemoCounters{c, 0} and returns the
    // first c whose analog values match. It returns -1 if none match.
    for (int c = 0; c < kDemoWaveSteps; ++c) {
        DemoCounters counters{c, 0};
        DemoValues values;
        DemoStep(counters, values);
        if (values.ai == ai) {
            return c;
        }
    }
    return -1;
}

// A new demo object continues the wave from where the freed one stopped. Its first step lands one
// wave step later, modulo kDemoWaveSteps.
TEST(IoDemo, CountersAreProcessWideAcrossDemoObjects) {
    std::array<int16_t, kAiCount> before{};
    {
        CIoDEMO demo(DemoSettings(), kOneStepOnly);
        before = FreshReading(demo).ai;
    }
    CIoDEMO next(DemoSettings(), kOneStepOnly);
    const std::array<int16_t, kAiCount> after = FreshReading(next).ai;
    const int step = WaveStepOf(before);
    ASSERT_GE(step, 0);
    EXPECT_EQ(WaveStepOf(after), (step + 1) % kDemoWaveSteps);
}

TEST(IoDemo, RunningGeneratorKeepsValuesFresh) {
    // CreateIo with the Demo type gives a generator that is already running. The first
    // FreshReading consumes its first step.
    const std::shared_ptr<CIo> io = CreateIo(DemoSettings());
    FreshReading(*io);
    // Reading cleared the flags; the generator sets them all again.
    const Reading r = FreshReading(*io);
    EXPECT_TRUE(std::ranges::all_of(r.fresh, [](uint8_t f) { return f == 1; }));
    io->Stop();
    io->Stop();  // a replaced object is stopped once by the engine, again when freed
}

}  // namespace
}  // namespace vantrel
