/*
 * Runs a full CSampling engine on a CSimulatedClock with one ProbeWorker, which records each
 * record's time value, origin and IO object. Each test saves settings with a free loopback web
 * port and starts the engine. It waits on sample counts or trace lines through WaitFor, then
 * resets engine_ to stop its threads before checking what the probe saw. Covered are steady 100 ms
 * steps and thread cleanup, the trace for large and small clock jumps, IO object reuse across LAN
 * changes, web restarts on a port change and demo-unit device requests. A table test checks
 * IoPartChanged alone.
 */
#include "engine/sampling.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "config/config_base.h"
#include "engine/simulated_clock.h"
#include "loopback.h"
#include "record/record_data.h"
#include "storage/data_folder.h"
#include "storage/trace.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kStartUtcMs = 1710072000050;  // 2024-03-10 12:00:00.050 UTC
constexpr int32_t kJstBias = -32400;
// At 20 simulated ms per real ms a 100 ms slot passes in about 5 real ms, so forty samples take
// roughly 0.2 s; kPatience bounds every wait far above that.
constexpr double kPace = 20;  // simulated ms per real ms
constexpr auto kPatience = 20s;

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = kPatience) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

int ThreadCount() {
    // Counts the entries of /proc/self/task, one per thread of this process, skipping . and ..; it
    // returns 0 if the directory cannot be opened.
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

// What the record thread handed to the workers.
struct Probe {
    // The io address is kept only to compare identity and is never dereferenced here.
    struct Seen {
        int64_t timeValue;
        TickOrigin origin;
        const CIo* io;
    };
    // Returns a copy taken under the lock, so a test can inspect it while the record thread keeps
    // appending.
    std::vector<Seen> Samples() const {
        std::lock_guard<std::mutex> hold(lock);
        return seen;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> hold(lock);
        return seen.size();
    }

    // Mutable so the const Samples and Count can lock it; ProbeWorker appends under the same
    // mutex.
    mutable std::mutex lock;
    std::vector<Seen> seen;
    std::atomic<int> started{0};
};

class ProbeWorker : public CRecordWorker {
  public:
    explicit ProbeWorker(Probe& probe) : probe_(probe) {}
    void OnRecord(const RecordData& record) override {
        std::lock_guard<std::mutex> hold(probe_.lock);
        probe_.seen.push_back(
            {record.sample->tick.timeValue, record.sample->tick.origin, record.sample->io.get()});
    }
    void OnStart() override { ++probe_.started; }

  private:
    Probe& probe_;
};

std::vector<std::string> EngineTrace(const TraceCapture& trace) {
    std::vector<std::string> lines;
    for (const std::string& line : trace.Lines()) {
        // Only engine lines are kept, so any other trace output does not upset the comparisons.
        if (line.starts_with("Sampling") || line.starts_with("Time change")) {
            lines.push_back(line);
        }
    }
    return lines;
}

class SamplingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the XXXXXX in place, so folder then names the new directory, used as
        // both the data folder and the HTML folder for the whole suite.
        char folder[] = "/tmp/vantrel-engine-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        SetDataFolder(folder);
        htmlFolder_ = new std::string(folder);
    }

    void SetUp() override {
        // Each test starts from the current saved settings with a fresh free web port, saved
        // before Start so the engine reads it.
        settings_ = *config_.Current();
        settings_.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        ASSERT_TRUE(config_.Save(settings_));
    }

    void Start() {
        SamplingOptions options;
        options.web.htmlFolder = *htmlFolder_;
        options.web.bindAddress = "127.0.0.1";
        // The probe is the only worker, so every record the engine hands on reaches the test.
        options.makeWorkers = [this] {
            RecordWorkerList workers;
            workers.push_back(std::make_unique<ProbeWorker>(probe_));
            return workers;
        };
        engine_ = std::make_unique<CSampling>(config_, clock_, std::move(options));
    }

    void AwaitSamples(size_t more) {
        // The target is relative to the count already seen, so successive calls wait for
        // successive batches.
        const size_t target = probe_.Count() + more;
        ASSERT_TRUE(WaitFor([&] { return probe_.Count() >= target; }));
    }

    static std::vector<int64_t> Steps(const std::vector<Probe::Seen>& samples) {
        std::vector<int64_t> steps;
        for (size_t i = 1; i < samples.size(); ++i) {
            steps.push_back(samples[i].timeValue - samples[i - 1].timeValue);
        }
        return steps;
    }

    static std::string* htmlFolder_;
    TraceCapture trace_;
    CConfigBase config_;
    RecorderSettings settings_{};
    CSimulatedClock clock_{kStartUtcMs, kJstBias, kPace};
    Probe probe_;
    // Declared last so it is destroyed first, while probe_, clock_ and config_, which the engine
    // uses, still exist.
    std::unique_ptr<CSampling> engine_;
};

std::string* SamplingTest::htmlFolder_ = nullptr;

TEST_F(SamplingTest, SteadyStateThenCleanStop) {
    // Helper threads a sanitizer starts with the first thread are not the engine's.
    std::thread([] {}).join();
    const int threadsBefore = ThreadCount();
    Start();
    AwaitSamples(40);
    EXPECT_TRUE(WaitFor([&] { return probe_.started == 1; }));
    EXPECT_TRUE(
        WaitFor([&] { return AcceptsOnLoopback(static_cast<int32_t>(settings_.CFG_WEB.PORT)); }));
    EXPECT_NE(engine_->Io(), nullptr);
    EXPECT_FALSE(engine_->Swapping());
    // Every sample handed on is a tick; the record thread turns the first into no record.
    const auto records = static_cast<int64_t>(probe_.Count());
    // Ticks can run ahead of records, since the first tick makes no record and the record thread
    // may lag the clock.
    EXPECT_GE(engine_->Ticks(), records);
    // Resetting stops the engine, so nothing is appended to the probe while the results below are
    // read.
    engine_.reset();

    const std::vector<Probe::Seen> samples = probe_.Samples();
    const std::vector<int64_t> steps = Steps(samples);
    EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
    // The record thread turns the first sample into no record; the second is the first slot's
    // successor.
    EXPECT_EQ(samples.front().timeValue, (kStartUtcMs / 1000 + kJstBias) * 1000 + 200);
    EXPECT_TRUE(EngineTrace(trace_).empty());
    EXPECT_EQ(probe_.started, 1);
    // A return to the earlier count shows every thread the engine started has ended.
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST_F(SamplingTest, TenMinuteJumpsAreTracedAsTimeChange) {
    Start();
    AwaitSamples(15);
    // Each ten-minute jump leaves one Time change line whose value is the jump plus one 100 ms
    // slot: 600000 + 100 = 600100, and -600000 + 100 = -599900.
    clock_.Jump(600000);
    ASSERT_TRUE(WaitFor([&] { return EngineTrace(trace_).size() == 1; }));
    AwaitSamples(5);
    clock_.Jump(-600000);
    ASSERT_TRUE(WaitFor([&] { return EngineTrace(trace_).size() == 2; }));
    AwaitSamples(5);
    engine_.reset();
    // The tick after the jump is one slot on from the jumped wall clock.
    EXPECT_EQ(EngineTrace(trace_),
              (std::vector<std::string>{"Time change[600100].\n", "Time change[-599900].\n"}));
}

TEST_F(SamplingTest, SecondJumpsAreSmoothedWithoutTimeChange) {
    Start();
    AwaitSamples(15);
    // A one-second jump forward is filled by a fast catch-up traced as a Start and an End line,
    // hence two lines here and four after the jump back.
    clock_.Jump(1000);
    ASSERT_TRUE(WaitFor([&] { return EngineTrace(trace_).size() >= 2; }));
    // The first tick after a catch-up has no predecessor to compare with, so a jump right
    // then is not smoothed; let the clock settle first.
    AwaitSamples(10);
    clock_.Jump(-1000);
    ASSERT_TRUE(WaitFor([&] { return EngineTrace(trace_).size() >= 4; }));
    // The record thread may lag behind the clock; wait until it has seen both catch-ups.
    const auto seen = [&](TickOrigin origin) {
        const std::vector<Probe::Seen> samples = probe_.Samples();
        return std::ranges::any_of(samples,
                                   [origin](const Probe::Seen& s) { return s.origin == origin; });
    };
    EXPECT_TRUE(WaitFor([&] { return seen(TickOrigin::Fast) && seen(TickOrigin::Slow); }));
    AwaitSamples(10);
    engine_.reset();

    EXPECT_EQ(
        EngineTrace(trace_),
        (std::vector<std::string>{"Sampling -- Fast -- Start.\n", "Sampling -- Fast -- End.\n",
                                  "Sampling -- Slow -- Start.\n", "Sampling -- Slow -- End.\n"}));
    const std::vector<Probe::Seen> samples = probe_.Samples();
    const std::vector<int64_t> steps = Steps(samples);
    // Every slot exactly once, the catch-up ticks included.
    EXPECT_TRUE(std::ranges::all_of(steps, [](int64_t step) { return step == 100; }));
}

TEST_F(SamplingTest, LanTimeoutKeepsTheIoObjectAddressReplacesIt) {
    settings_.CFG_TYPE.COMM = CommType::Lan;
    settings_.CFG_COM.MACHINE = 1;  // otherwise the machine fix-up selects the demo unit
    settings_.CFG_LAN.COUNT = 1;
    // A closed loopback port: the unit never answers.
    std::strcpy(settings_.CFG_LAN.TARGET[0].IPADR, "127.0.0.1");
    settings_.CFG_LAN.TARGET[0].PORT = static_cast<uint16_t>(FreeLoopbackPort());
    settings_.CFG_LAN.TARGET[0].MACHINE = 1;
    ASSERT_TRUE(config_.Save(settings_));
    Start();
    AwaitSamples(15);
    const std::shared_ptr<CIo> first = engine_->Io();
    ASSERT_NE(first, nullptr);

    // old % 30 + 1 always lands in 1..30 and differs from the old value (5 becomes 6, 30 becomes
    // 1); a timeout change alone must keep the same IO object.
    settings_.CFG_LAN.TARGET[0].TIMEOUT =
        static_cast<uint16_t>(settings_.CFG_LAN.TARGET[0].TIMEOUT % 30 + 1);
    ASSERT_TRUE(config_.Save(settings_));
    AwaitSamples(15);
    EXPECT_EQ(engine_->Io(), first);

    // A new address is a connection change, so Io() is expected to return a different object.
    std::strcpy(settings_.CFG_LAN.TARGET[0].IPADR, "127.0.0.2");
    ASSERT_TRUE(config_.Save(settings_));
    ASSERT_TRUE(WaitFor([&] { return engine_->Io() != first; }));
    AwaitSamples(5);
    const std::weak_ptr<CIo> replaced = first;
    const CIo* const old = first.get();
    const std::shared_ptr<CIo> second = engine_->Io();
    // Samples in the ring still refer to the replaced object, so it stays alive.
    EXPECT_FALSE(replaced.expired());
    engine_.reset();

    const std::vector<Probe::Seen> samples = probe_.Samples();
    // Samples must switch from the old object to the new one at a single point: all before the
    // first new one name the old object, and all from it on name the new one.
    const auto firstNew =
        std::ranges::find_if(samples, [&](const Probe::Seen& s) { return s.io == second.get(); });
    ASSERT_NE(firstNew, samples.end());
    EXPECT_TRUE(
        std::all_of(samples.begin(), firstNew, [&](const Probe::Seen& s) { return s.io == old; }));
    EXPECT_TRUE(std::all_of(firstNew, samples.end(),
                            [&](const Probe::Seen& s) { return s.io == second.get(); }));
}

TEST_F(SamplingTest, WebPortChangeRestartsTheServerOnceOnTheNewPort) {
    const auto oldPort = static_cast<int32_t>(settings_.CFG_WEB.PORT);
    Start();
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(oldPort); }));
    // WebPort must follow the saved port, and the old port must stop accepting once the new one
    // does.
    EXPECT_TRUE(WaitFor([&] { return engine_->WebPort() == oldPort; }));
    const int32_t newPort = FreeLoopbackPort();
    settings_.CFG_WEB.PORT = static_cast<uint32_t>(newPort);
    ASSERT_TRUE(config_.Save(settings_));
    ASSERT_TRUE(WaitFor([&] { return AcceptsOnLoopback(newPort); }));
    EXPECT_TRUE(WaitFor([&] { return engine_->WebPort() == newPort; }));
    EXPECT_FALSE(AcceptsOnLoopback(oldPort));
    // Once the restart has settled, the engine's next passes restart nothing again.
    ASSERT_TRUE(WaitFor([&] { return !engine_->WebRestarting(); }));
    AwaitSamples(10);
    EXPECT_EQ(engine_->WebRestarts(), 1);
}

TEST_F(SamplingTest, DeviceRequestsOnTheDemoUnit) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return engine_->Io() != nullptr; }));
    int16_t offset = -1;
    int16_t gain = -1;
    // On the demo unit, channel 0 reads back zero offset and gain and channel 16 is refused, while
    // adjustment writes and LAN configuration reads and writes fail.
    EXPECT_TRUE(engine_->ReadAdjustment(0, offset, gain));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(gain, 0);
    EXPECT_FALSE(engine_->ReadAdjustment(16, offset, gain));
    EXPECT_FALSE(engine_->WriteAdjustment(0, 1, 10000));
    std::array<uint8_t, kLanConfigBytes> block{};
    EXPECT_FALSE(engine_->ReadLanConfig(block));
    EXPECT_FALSE(engine_->WriteLanConfig(block));
}

TEST(IoPartChanged, ConnectionFieldsDecide) {
    struct Case {
        const char* name;
        CommType comm;
        void (*edit)(RecorderSettings&);
        bool changed;
    };
    // Each case starts from defaults with the given COMM, applies one edit and recomputes check
    // values on both sides. Only COMM, the LAN address or count under LAN, and the COM port under
    // USB count as changes. LAN timeout, web port and fields of the other connection type do not.
    const Case cases[] = {
        {"nothing", CommType::Lan, [](RecorderSettings&) {}, false},
        {"COMM", CommType::Demo, [](RecorderSettings& s) { s.CFG_TYPE.COMM = CommType::Usb; },
         true},
        {"LAN TIMEOUT", CommType::Lan,
         [](RecorderSettings& s) { s.CFG_LAN.TARGET[2].TIMEOUT = 29; }, false},
        {"LAN IPADR", CommType::Lan,
         [](RecorderSettings& s) { std::strcpy(s.CFG_LAN.TARGET[0].IPADR, "127.0.0.9"); }, true},
        {"LAN COUNT", CommType::Lan, [](RecorderSettings& s) { s.CFG_LAN.COUNT = 4; }, true},
        {"COM port on LAN", CommType::Lan, [](RecorderSettings& s) { s.CFG_COM.COM_PORT = 7; },
         false},
        {"COM port on USB", CommType::Usb, [](RecorderSettings& s) { s.CFG_COM.COM_PORT = 7; },
         true},
        {"LAN on USB", CommType::Usb, [](RecorderSettings& s) { s.CFG_LAN.COUNT = 4; }, false},
        {"web port", CommType::Lan, [](RecorderSettings& s) { s.CFG_WEB.PORT = 8080; }, false},
    };
    for (const Case& c : cases) {
        RecorderSettings before{};
        SetDefaults(before);
        before.CFG_TYPE.COMM = c.comm;
        ComputeCheckValues(before);
        RecorderSettings after = before;
        c.edit(after);
        ComputeCheckValues(after);
        EXPECT_EQ(IoPartChanged(before, after), c.changed) << c.name;
    }
}

}  // namespace
}  // namespace vantrel
