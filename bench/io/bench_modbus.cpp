// Round trip of the input read (34 registers from register 1): our clients against libmodbus's
// own, both talking to the same unit emulator, over loopback TCP and over a socat pty pair.
// Besides the mean, each run reports its 99th percentile in microseconds ("p99_us").

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/com_port_assignment.h"
#include "io/modbus_rtu_client.h"
#include "io/modbus_tcp_client.h"
#include "io/unit_information.h"
#include "io/unit_models.h"
#include "pty_pair.h"
#include "ratio_report.h"
#include "storage/data_folder.h"
#include "unit_emulator.h"

namespace {

using vantrel::emulator::CUnitEmulator;

constexpr int32_t kRegisters = 34;
constexpr int32_t kBenchPort = 9;  // COM number bound to the pty for the RTU runs

// One emulator per transport, shared by both clients of a comparison.
struct Peers {
    Peers() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        vantrel::SetDataFolder(folder);
        tcp.StartTcp(0);
        pair = std::make_unique<vantrel::emulator::SocatPair>(folder);
        if (pair->Ready()) {
            rtu.StartRtu(pair->UnitEnd());
            vantrel::BindComPort(kBenchPort, pair->RecorderEnd());
        }
    }
    ~Peers() {
        tcp.Stop();
        rtu.Stop();
        pair.reset();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    CUnitEmulator tcp{vantrel::kModelSeldenN16, vantrel::kSeldenN16WriteEnable};
    CUnitEmulator rtu{vantrel::kModelSeldenN16, vantrel::kSeldenN16WriteEnable};
    std::unique_ptr<vantrel::emulator::SocatPair> pair;
};

Peers& SharedPeers() {
    static Peers peers;
    return peers;
}

// Times each call of read, stops the run on a failed read, and adds the 99th percentile.
void Measure(benchmark::State& state, const std::function<bool()>& read) {
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!read()) {
            state.SkipWithError("read failed");
            return;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::ranges::sort(micros);
    if (!micros.empty()) {
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}

void BM_TcpRead34_Ours(benchmark::State& state) {
    std::atomic<int32_t> run{1};
    vantrel::CModbusTCPClient client([](int32_t) { return 5; });
    if (!client.Connect("127.0.0.1", SharedPeers().tcp.Port(), 0, run)) {
        state.SkipWithError("connect failed");
        return;
    }
    std::array<uint16_t, kRegisters> regs{};
    Measure(state, [&] { return client.ReadRegisters(regs.data(), 1, kRegisters); });
}

// Connects libmodbus's client (ctx may be null when its creation failed) and measures it.
void MeasureLibmodbus(benchmark::State& state, modbus_t* ctx) {
    if (ctx == nullptr || modbus_set_slave(ctx, vantrel::kModbusUnitId) != 0 ||
        modbus_connect(ctx) != 0) {
        state.SkipWithError("connect failed");
    } else {
        std::array<uint16_t, kRegisters> regs{};
        Measure(state, [&] {
            return modbus_read_registers(ctx, 0, kRegisters, regs.data()) == kRegisters;
        });
        modbus_close(ctx);
    }
    modbus_free(ctx);
}

void BM_TcpRead34_Libmodbus(benchmark::State& state) {
    MeasureLibmodbus(state, modbus_new_tcp("127.0.0.1", SharedPeers().tcp.Port()));
}

void BM_RtuRead34_Ours(benchmark::State& state) {
    vantrel::CModbusRtuClient client(kBenchPort);
    if (!SharedPeers().pair->Ready() || !client.Open()) {
        state.SkipWithError("pty pair not available");
        return;
    }
    std::array<uint16_t, kRegisters> regs{};
    Measure(state, [&] { return client.ReadRegisters(regs.data(), 1, kRegisters); });
}

void BM_RtuRead34_Libmodbus(benchmark::State& state) {
    MeasureLibmodbus(
        state, SharedPeers().pair->Ready()
                   ? modbus_new_rtu(SharedPeers().pair->RecorderEnd().c_str(), 115200, 'N', 8, 1)
                   : nullptr);
}

BENCHMARK(BM_TcpRead34_Ours)->UseRealTime();
BENCHMARK(BM_TcpRead34_Libmodbus)->UseRealTime();
BENCHMARK(BM_RtuRead34_Ours)->UseRealTime();
BENCHMARK(BM_RtuRead34_Libmodbus)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using vantrel::bench::Figure;
    const auto pair = [](const char* name, const char* transport, const char* counter) {
        const std::string prefix = std::string("BM_") + transport + "Read34_";
        return vantrel::bench::Ratio{name, Figure{prefix + "Ours/real_time", counter},
                                     Figure{prefix + "Libmodbus/real_time", counter}};
    };
    return vantrel::bench::RunWithRatios(
        argc, argv,
        {pair("modbus_tcp_mean", "Tcp", ""), pair("modbus_tcp_p99", "Tcp", "p99_us"),
         pair("modbus_rtu_mean", "Rtu", ""), pair("modbus_rtu_p99", "Rtu", "p99_us")});
}
