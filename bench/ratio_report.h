#pragma once

// Runs the registered benchmarks with the console output as usual, then prints one line
// "RATIO <name> <value>" per figure that scripts/bench.sh gathers into its closing table:
// ours divided by the peer's, or a figure of ours alone where there is no peer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vantrel::bench {

// One figure: the real or CPU time per iteration of a run, or one of its counters.
struct Figure {
    std::string run;      // benchmark name as reported
    std::string counter;  // empty: real time per iteration; kCpuTime: CPU time per iteration
};

// The figure of a computation on one thread: unlike real time, it does not count the time the
// thread waited for a core on a busy machine.
inline const std::string kCpuTime = "cpu_time";

struct Ratio {
    std::string name;
    Figure ours;
    Figure peer;  // empty run: the figure of ours is printed as it is
};

// The console reporter that also keeps every run's real time and counters.
class CFigureReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0) {
                auto& kept = figures_[run.benchmark_name()];
                kept[""] = run.GetAdjustedRealTime();
                kept[kCpuTime] = run.GetAdjustedCPUTime();
                for (const auto& [name, counter] : run.counters) {
                    kept[name] = counter.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // False when the run or its counter was not measured (skipped, filtered out).
    bool Find(const Figure& figure, double& value) const {
        const auto run = figures_.find(figure.run);
        if (run == figures_.end()) {
            return false;
        }
        const auto counter = run->second.find(figure.counter);
        if (counter == run->second.end()) {
            return false;
        }
        value = counter->second;
        return true;
    }

  private:
    std::map<std::string, std::map<std::string, double>> figures_;
};

inline void PrintRatios(const CFigureReporter& reporter, const std::vector<Ratio>& ratios) {
    for (const Ratio& ratio : ratios) {
        double ours = 0;
        double peer = 1;
        if (!reporter.Find(ratio.ours, ours) ||
            (!ratio.peer.run.empty() && (!reporter.Find(ratio.peer, peer) || peer == 0))) {
            continue;
        }
        std::printf("RATIO %s %.3f\n", ratio.name.c_str(), ours / peer);
    }
    std::fflush(stdout);
}

// main() of a benchmark program with ratios; the arguments go to Google Benchmark.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter, ratios);
    return 0;
}

}  // namespace vantrel::bench
