#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ratio_report.h"

namespace vantrel {

// main() of a benchmark that runs for a given time: "--seconds=N" sets seconds (Google Benchmark
// refuses flags it does not know, so it is taken out first); the rest goes to the library.
inline int RunTimedBenchmarks(int argc, char** argv, int& seconds,
                              const std::vector<bench::Ratio>& ratios = {}) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
            seconds = std::max(1, std::atoi(argv[i] + 10));
        } else {
            argv[kept++] = argv[i];
        }
    }
    return bench::RunWithRatios(kept, argv, ratios);
}

}  // namespace vantrel
