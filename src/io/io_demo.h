#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "io/io.h"
#include "storage/thread_annotations.h"

namespace vantrel {

inline constexpr int32_t kDemoWaveSteps = 8192;    // one sine period
inline constexpr int32_t kDemoSquareSteps = 1024;  // one square-wave period
inline constexpr int32_t kDemoSquareLowUntil = 512;
inline constexpr double kDemoAmplitude = 25000.0;
inline constexpr std::chrono::milliseconds kDemoStepPeriod{2};
// The generator wakes this often and makes the steps that fell due meanwhile: the same values at
// the same rate as waking for every step, at a tenth of the wake-ups.
inline constexpr std::chrono::milliseconds kDemoWakePeriod{20};

// The generator's position: wave step c (0..8191) and square step d (0..1023).
struct DemoCounters {
    int32_t wave = 0;
    int32_t square = 0;
};

struct DemoValues {
    std::array<int16_t, kAiCount> ai{};
    std::array<int16_t, kDiCount> di{};
    std::array<uint8_t, kFreshCount> fresh{};
};

// One generator step: sixteen sine waves a sixteenth of a turn apart, DI1 and DI2 a square
// wave; every value becomes fresh; then the counters advance.
void DemoStep(DemoCounters& counters, DemoValues& values);

// The built-in demo unit. Its generator thread steps the process-wide counters, so a new demo
// object continues the waves where the previous one left them.
class CIoDEMO : public CIo {
  public:
    explicit CIoDEMO(const RecorderSettings& settings,
                     std::chrono::milliseconds stepPeriod = kDemoStepPeriod);
    ~CIoDEMO() override;

    void ReadInputs(std::span<uint8_t, kFreshCount> fresh, std::span<int16_t, kAiCount> ai,
                    std::span<int16_t, kDiCount> di) override;
    // No real unit: device requests are never issued to the demo unit.
    bool IsUnitPresent(int32_t channel) override;
    void Stop() override;

  private:
    void Generator() EXCLUDES(lock_);

    const std::chrono::milliseconds stepPeriod_;
    Mutex lock_;
    std::condition_variable_any stopSignal_;
    DemoValues values_ GUARDED_BY(lock_);
    std::atomic<int32_t> run_{1};  // 1 run, 0 stop requested, -1 ended
    std::thread thread_;
};

}  // namespace vantrel
