// Cost of one sample on the record thread with every channel busy: 16 AI and 16 OI on five
// zones with delays, the OI channels a mix of every function with operands chained through
// other OIs. Heap allocations are counted to show that a sample allocates nothing unless it
// raises events with messages.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "config/recorder_settings.h"
#include "io/io.h"
#include "record/channel_processor.h"
#include "record/record.h"
#include "sample/sample_entry.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the process; the standard deletes pair with malloc below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace vantrel {
namespace {

constexpr int kSamples = 4096;  // distinct raw samples cycled through

void SetOperand(OiOperand& slot, OperandSource source, uint16_t channel, double value = 0.0) {
    slot = {source, channel, value};
}

std::unique_ptr<RecorderSettings> BusySettings(bool messages) {
    auto s = MakeDefaultSettings();
    const std::array<OiType, kOiCount> types = {
        OiType::Add, OiType::Mul, OiType::Div,  OiType::Sqrt, OiType::Movave, OiType::Delay,
        OiType::Exp, OiType::Log, OiType::Ln,   OiType::Max,  OiType::Min,    OiType::Anasum,
        OiType::Pow, OiType::F,   OiType::Alog, OiType::Sca};
    for (int n = 0; n < kOiCount; ++n) {
        OiSettings& oi = s->CFG_OI[n];
        oi.TYPE = types[n];
        // X1 alternates between an AI and the OI before (same sample), X2 reads a later OI
        // (previous sample).
        if (n % 2 == 0 || n == 0) {
            SetOperand(oi.PARAM_X[1], OperandSource::Ai, static_cast<uint16_t>(n));
        } else {
            SetOperand(oi.PARAM_X[1], OperandSource::Oi, static_cast<uint16_t>(n - 1));
        }
        SetOperand(oi.PARAM_X[2], OperandSource::Oi, static_cast<uint16_t>((n + 3) % kOiCount));
        for (int k = 1; k <= 4; ++k) {
            SetOperand(oi.PARAM_K[k], OperandSource::Const, 0, 0.5 * k);
        }
        SetOperand(oi.PARAM_A[2], OperandSource::Const, 0, 1.0);
    }
    s->CFG_OI[4].PARAM_K[1].CONST = 16;                      // Movave N
    s->CFG_OI[6].PARAM_X[1].CH_TYPE = OperandSource::Const;  // Exp of a constant
    s->CFG_OI[6].PARAM_X[1].CONST = 2.0;
    s->CFG_OI[13].PARAM_K[1].CONST = 50.0;   // F reference temperature
    s->CFG_OI[13].PARAM_K[2].CONST = 10.0;   // F z value
    s->CFG_OI[15].PARAM_K[2].CONST = 100.0;  // Sca input range 0.5..100
    for (AlarmSettings* group : {s->ALARM.AI, s->ALARM.OI}) {
        for (int c = 0; c < kAiCount; ++c) {
            AlarmSettings& alarm = group[c];
            alarm.NUM = 5;
            for (int z = 0; z < kZoneCount; ++z) {
                alarm.ZONE[z].DELAY = static_cast<uint32_t>(z);
                alarm.ZONE[z].DO = static_cast<uint32_t>(z % 3);
                alarm.ZONE[z].RESET_OI = z == 4 ? (1u << 9) : 0;
                alarm.ZONE[z].TRIG = z >= 3 ? OnOff::Enable : OnOff::Disable;
                if (messages) {
                    std::strcpy(alarm.ZONE[z].UPPER, "a longer message from below");
                    std::strcpy(alarm.ZONE[z].LOWER, "a longer message from above");
                }
            }
            alarm.ZONE[1].L = 22.0;  // a dead band above 20
        }
    }
    ComputeCheckValues(*s);
    return s;
}

void RunPipeline(benchmark::State& state, bool messages) {
    auto settings = BusySettings(messages);
    auto io = std::make_shared<CIo>(*settings);
    std::vector<SampleEntry> entries(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        SampleEntry& e = entries[i];
        e.io = io;
        e.settings = settings.get();
        e.tick.timeValue = int64_t{i} * 100;
        for (int c = 0; c < kAiCount; ++c) {
            // Slow sines a sixteenth of a turn apart: every channel walks through all zones.
            const double phase = 2.0 * M_PI * (i / 1024.0 + c / 16.0);
            e.ai[c] = static_cast<int16_t>(24000.0 * std::sin(phase));
        }
        e.di = {static_cast<int16_t>((i / 64) % 2), static_cast<int16_t>((i / 100) % 2)};
    }
    CChannelProcessor processor;
    const std::vector<std::unique_ptr<CRecordWorker>> workers;
    processor.Initialise(entries[0]);
    for (int i = 0; i < kSamples; ++i) {  // settle the channels and the event list's capacity
        processor.Process(entries[i], workers);
    }
    long events = 0;
    const long before = allocations.load();
    int i = 0;
    for (auto _ : state) {
        processor.Process(entries[i], workers);
        events += static_cast<long>(processor.Current().events.size());
        i = (i + 1) % kSamples;
    }
    const double samples = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/sample"] = static_cast<double>(allocations.load() - before) / samples;
    state.counters["events/sample"] = static_cast<double>(events) / samples;
}

void BM_SampleWithoutMessages(benchmark::State& state) {
    RunPipeline(state, false);
}
void BM_SampleWithMessages(benchmark::State& state) {
    RunPipeline(state, true);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Holds the record thread on the first record until opened, then counts records up to a
// target.
class DrainWorker : public CRecordWorker {
  public:
    explicit DrainWorker(long target) : target_(target) {}
    void OnRecord(const RecordData&) override {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return open_; });
        if (seen_ == 0) {
            cpuStart_ = ThreadCpuSeconds();
        }
        if (++seen_ == target_) {
            cpuSeconds_ = ThreadCpuSeconds() - cpuStart_;
            changed_.notify_all();
        }
    }
    void Open() {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // The record thread's own CPU time for the backlog.
    double WaitSeen() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return seen_ >= target_; });
        return cpuSeconds_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    const long target_;
    bool open_ = false;
    long seen_ = 0;
    double cpuStart_ = 0.0;
    double cpuSeconds_ = 0.0;
};

// A full backlog (the queue's limit) through the record thread, timed from the moment the
// thread may run until the worker has seen the last sample.
void BM_BacklogDrain(benchmark::State& state) {
    auto settings = BusySettings(false);
    auto io = std::make_shared<CIo>(*settings);
    std::vector<SampleEntry> entries(kRecordQueueLimit);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].io = io;
        entries[i].settings = settings.get();
        entries[i].ai[i % kAiCount] = static_cast<int16_t>((i * 37) % 50000 - 25000);
    }
    double cpu = 0.0;
    for (auto _ : state) {
        RecordWorkerList workers;
        // The first sample only initialises the OI states.
        auto worker = std::make_unique<DrainWorker>(static_cast<long>(entries.size()) - 1);
        DrainWorker* drain = worker.get();
        workers.push_back(std::move(worker));
        CRecord record(std::move(workers));
        for (SampleEntry& entry : entries) {
            record.Enqueue(&entry);
        }
        const auto start = std::chrono::steady_clock::now();
        drain->Open();
        cpu += drain->WaitSeen();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRecordQueueLimit));
    state.counters["record thread CPU ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SampleWithoutMessages);
BENCHMARK(BM_SampleWithMessages);
BENCHMARK(BM_BacklogDrain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
