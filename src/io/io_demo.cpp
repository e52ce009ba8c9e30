/*
 * Generates demo inputs on a thread that steps process-wide sine and square counters at a fixed
 * rate, waking every 20 ms to make the steps that fell due. The generator holds lock_ except while
 * waiting, so ReadInputs only sees whole steps. ReadInputs copies the values and clears the fresh
 * flags, which the next step sets again. Stop clears the run flag, wakes the generator and joins
 * it.
 */
#include "io/io_demo.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The generator's counters run on across demo objects for the life of the process.
Mutex gCountersLock;
DemoCounters gCounters GUARDED_BY(gCountersLock);

constexpr double kTwoPi = 6.2831853;
constexpr double kChannelPhase = 0.0625;       // 1/16 turn between channels
constexpr double kWaveStep = 0.0001220703125;  // 1/8192 turn per step

}  // namespace

void DemoStep(DemoCounters& counters, DemoValues& values) {
    for (int i = 0; i < kAiCount; ++i) {
        // Channel i is shifted by i/16 turn, and each step advances 1/8192 turn, so one period is
        // 8192 steps, 16.4 s at 2 ms per step.
        const double v = std::sin(i * kTwoPi * kChannelPhase + counters.wave * kTwoPi * kWaveStep) *
                             kDemoAmplitude +
                         0.0;
        values.ai[i] = static_cast<int16_t>(v);
    }
    // DI reads 0 for square steps 0..512 and 1 for steps 513..1023.
    const int16_t square = counters.square > kDemoSquareLowUntil ? 1 : 0;
    values.di.fill(square);
    if (++counters.wave == kDemoWaveSteps) {
        counters.wave = 0;
    }
    if (++counters.square == kDemoSquareSteps) {
        counters.square = 0;
    }
    values.fresh.fill(1);
}

CIoDEMO::CIoDEMO(const RecorderSettings& settings, std::chrono::milliseconds stepPeriod)
    : CIo(settings), stepPeriod_(stepPeriod), thread_([this] { Generator(); }) {}

CIoDEMO::~CIoDEMO() {
    Stop();
}

void CIoDEMO::Stop() {
    {
        MutexLock hold(lock_);
        // A generator that has already ended (-1) is left as is, so calling Stop a second time
        // only joins again.
        if (run_ == 1) {
            run_ = 0;
        }
    }
    stopSignal_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CIoDEMO::Generator() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int64_t made = 0;  // steps made since start
    MutexLock hold(lock_);
    while (run_ != 0) {
        const Clock::time_point now = Clock::now();
        // The step at start counts too: 7 ms after start at 2 ms per step, due is 3 + 1 = 4.
        const int64_t due = (now - start) / stepPeriod_ + 1;
        // After a long stall (a suspended machine) one wave period is all that can differ.
        made = std::max(made, due - kDemoWaveSteps);
        {
            MutexLock counters(gCountersLock);
            for (; made < due; ++made) {
                DemoStep(gCounters, values_);
            }
        }
        const Clock::time_point nextStep = start + made * stepPeriod_;
        stopSignal_.wait_until(hold, std::max(now + kDemoWakePeriod, nextStep),
                               [this] { return run_ == 0; });
    }
    run_ = -1;
}

void CIoDEMO::ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                         std::span<int16_t, kDiCount> di) {
    MutexLock hold(lock_);
    std::ranges::copy(values_.fresh, fresh.begin());
    std::ranges::copy(values_.ai, ai.begin());
    std::ranges::copy(values_.di, di.begin());
    values_.fresh.fill(0);
}

bool CIoDEMO::IsUnitPresent(int32_t) {
    return false;
}

}  // namespace vantrel
