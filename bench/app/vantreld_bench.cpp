// Idle cost of the headless recorder on the demo unit: CPU time over a steady-state window and
// resident memory at its end.
//   bench_vantreld [--seconds=N] [benchmark options]   (default 60 s)

#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "config/config_base.h"
#include "engine/bench_main.h"
#include "loopback.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

int gSeconds = 60;
constexpr std::chrono::seconds kSettle{5};  // start-up and warm-up left out of the window
// The recorder stops within a second or two; one that takes longer has hung.
constexpr std::chrono::seconds kStopLimit{60};

// User plus system CPU time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) start at the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) {
            utime = std::stol(field);
        } else if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// A "VmRSS:" style line of /proc/<pid>/status, in KiB.
long StatusKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::atol(line.c_str() + key.size());
        }
    }
    return -1;
}

void VantreldIdle(benchmark::State& state) {
    char folder[] = "/tmp/vantreld-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    SetDataFolder(folder);
    {
        CConfigBase config;
        RecorderSettings settings = *config.Current();
        settings.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        config.Save(settings);
    }
    for (auto _ : state) {
        test::CChildProcess vantreld(VANTRELD_PATH, {"--data", folder, "--html", folder});
        const pid_t pid = vantreld.Pid();
        std::this_thread::sleep_for(kSettle);
        const long before = CpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(gSeconds));
        const long after = CpuTicks(pid);
        state.counters["cpu_percent"] = 100.0 * static_cast<double>(after - before) /
                                        (static_cast<double>(sysconf(_SC_CLK_TCK)) * gSeconds);
        state.counters["rss_MiB"] = static_cast<double>(StatusKiB(pid, "VmRSS:")) / 1024.0;
        state.counters["peak_rss_MiB"] = static_cast<double>(StatusKiB(pid, "VmHWM:")) / 1024.0;
        vantreld.Signal(SIGTERM);
        if (vantreld.Wait(kStopLimit) != 0) {
            state.SkipWithError("vantreld did not stop cleanly");
        }
    }
}
BENCHMARK(VantreldIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    return vantrel::RunTimedBenchmarks(argc, argv, vantrel::gSeconds);
}
