// Tick accuracy of the sampling clock on the system clock: how far after its 100 ms boundary
// each tick reaches the engine, and whether any slot is missed or made twice.
//   bench_engine [--seconds=N] [benchmark options]   (default 600 s)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/bench_main.h"
#include "engine/clock_source_posix.h"
#include "engine/rtc.h"

namespace vantrel {
namespace {

// Ten ticks are expected per second, so the default of 600 s gives 6,000 ticks. RunTimedBenchmarks
// replaces it from --seconds=N and never lets it fall below 1.
int gSeconds = 600;

// Gives wall-clock time in microseconds on CLOCK_REALTIME, with the leftover nanoseconds dropped.
int64_t RealtimeUs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void TickAccuracy(benchmark::State& state) {
    CPosixClock clock;
    int32_t biasMinutes = 0;
    clock.ReadZone(biasMinutes);
    // Tick times carry the zone bias, so it is taken off before comparing them with
    // CLOCK_REALTIME. A bias of 60 minutes is 3,600,000 ms.
    const int64_t biasMs = int64_t{biasMinutes} * 60 * 1000;
    const int ticks = gSeconds * 10;
    std::vector<int64_t> lateness;  // microseconds after the boundary
    // Reserved up front so push_back does not reallocate while ticks are being timed.
    lateness.reserve(static_cast<size_t>(ticks));
    int64_t missed = 0;
    int64_t doubled = 0;
    for (auto _ : state) {
        CRtc rtc(clock);
        int64_t previous = 0;
        for (int i = 0; i < ticks; ++i) {
            const TickRecord* tick = rtc.Mailbox().Fetch();
            const int64_t arrived = RealtimeUs();
            const int64_t boundaryUs = (tick->timeValue - biasMs) * 1000;
            lateness.push_back(arrived - boundaryUs);
            if (i > 0) {
                const int64_t step = tick->timeValue - previous;
                // A step of several tick lengths means slots were skipped. With kTickMs of 100, a
                // step of 300 counts 2 missed and a step of 100 counts none.
                missed += step > kTickMs ? (step - kTickMs) / kTickMs : 0;
                // A step of zero or less means the slot came again or time went back.
                doubled += step <= 0 ? 1 : 0;
            }
            previous = tick->timeValue;
        }
    }
    std::vector<int64_t> magnitude(lateness.size());
    // Ticks that arrive before their boundary count by the size of their lead.
    std::ranges::transform(lateness, magnitude.begin(), [](int64_t v) { return v < 0 ? -v : v; });
    std::ranges::sort(magnitude);
    // Percentile by rank, rounded down. With 6,000 values, 0.99 picks index 5,939 and 1.0 picks
    // the largest.
    const auto at = [&](double q) {
        return static_cast<double>(magnitude[static_cast<size_t>(q * (magnitude.size() - 1))]) /
               1000.0;
    };
    state.counters["ticks"] = static_cast<double>(magnitude.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
    state.counters["missed"] = static_cast<double>(missed);
    state.counters["doubled"] = static_cast<double>(doubled);
}
BENCHMARK(TickAccuracy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using vantrel::bench::Figure;
    const auto figure = [](const char* name, const char* counter) {
        return vantrel::bench::Ratio{name, Figure{"TickAccuracy/iterations:1/real_time", counter},
                                     Figure{}};
    };
    return vantrel::RunTimedBenchmarks(
        argc, argv, vantrel::gSeconds,
        {figure("tick_p50_ms", "p50_ms"), figure("tick_p99_ms", "p99_ms"),
         figure("tick_max_ms", "max_ms"), figure("tick_missed", "missed"),
         figure("tick_doubled", "doubled")});
}
