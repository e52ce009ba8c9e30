// Samples of the demo unit through the real engine, record thread and pipeline.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "../storage/storage_fixture.h"
#include "config/config_base.h"
#include "engine/sampling.h"
#include "engine/simulated_clock.h"
#include "loopback.h"
#include "pipeline_fixture.h"

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kStartUtcMs = 1710072000050;  // 2024-03-10 12:00:00.050 UTC
constexpr int32_t kBias = -32400;
constexpr double kPace = 20;  // simulated ms per real ms
// The zone test waits for this many records before it stops the engine and checks them.
constexpr size_t kRecords = 60;
// The real-time limit on each polling loop. If it runs out, the assertion after the loop fails
// instead of the test hanging.
constexpr auto kPatience = 60s;

// Hands every record to a collector that outlives the engine.
class ForwardingWorker : public CRecordWorker {
  public:
    // Keeps only a reference, so the collector must outlive the engine that owns this worker.
    explicit ForwardingWorker(CollectingWorker& target) : target_(target) {}
    void OnRecord(const RecordData& record) override { target_.OnRecord(record); }

  private:
    CollectingWorker& target_;
};

// Serves on loopback only and hands every record to the collector.
SamplingOptions CollectingOptions(const std::string& htmlFolder, CollectingWorker& collector) {
    SamplingOptions options;
    options.web.htmlFolder = htmlFolder;
    options.web.bindAddress = "127.0.0.1";
    // Captures the collector by reference. Each call builds a fresh list with one forwarding
    // worker, so every list the engine makes feeds the same collector.
    options.makeWorkers = [&collector] {
        RecordWorkerList workers;
        workers.push_back(std::make_unique<ForwardingWorker>(collector));
        return workers;
    };
    return options;
}

using EngineFlowTest = StorageTest;

TEST_F(EngineFlowTest, DemoSamplesAreScaledAndZonedWithAnEventPerZoneChange) {
    CConfigBase config;
    RecorderSettings edited = *config.Current();
    // FreeLoopbackPort picks a port for the web server, which the options bind to 127.0.0.1.
    edited.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
    for (AlarmSettings& alarm : edited.ALARM.AI) {
        alarm.NUM = 2;
        // Two zones meet at 50: zone 0 lies below, zone 1 above and sets DO to 1. The checks below
        // expect doState[0] to be 1 exactly when any channel is in zone 1.
        alarm.ZONE[0].U = alarm.ZONE[1].L = 50.0;
        alarm.ZONE[1].DO = 1;
        std::strcpy(alarm.ZONE[1].UPPER, "high");
        std::strcpy(alarm.ZONE[0].LOWER, "low");
    }
    ASSERT_TRUE(config.Save(edited));

    CSimulatedClock clock(kStartUtcMs, kBias, kPace);
    CollectingWorker collector;
    {
        CSampling engine(config, clock, CollectingOptions(folder_, collector));
        const auto end = std::chrono::steady_clock::now() + kPatience;
        // Polls every 10 ms until kRecords records arrive or kPatience has passed.
        while (collector.Seen().size() < kRecords && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
    }
    const auto seen = collector.Seen();
    ASSERT_GE(seen.size(), kRecords);
    for (size_t r = 0; r < seen.size(); ++r) {
        const SeenRecord& record = seen[r];
        bool alarm = false;
        size_t changes = 0;
        for (int c = 0; c < kAiCount; ++c) {
            EXPECT_GE(record.ai[c], -5.0);
            EXPECT_LE(record.ai[c], 105.0);
            // No dead band and no delay: the zone follows the value at once.
            EXPECT_EQ(record.zone[c], record.ai[c] > 50.0 ? 1 : 0) << "record " << r;
            alarm = alarm || record.zone[c] == 1;
            // The first record has no predecessor and counts no changes. If two channels cross 50
            // between records r−1 and r, record r must carry exactly two events.
            changes += r > 0 && seen[r - 1].zone[c] != record.zone[c] ? 1 : 0;
        }
        EXPECT_EQ(record.doState[0], alarm ? 1 : 0);
        EXPECT_EQ(record.events.size(), changes) << "record " << r;
    }
}

TEST_F(EngineFlowTest, StartRemovesTheTemporaryFilesOfEndedRecorders) {
    // The child exits at once and is reaped, which yields the pid of a process that has ended.
    const pid_t ended = fork();
    if (ended == 0) {
        _exit(0);
    }
    waitpid(ended, nullptr, 0);
    MakeFolders("TREND");
    // Both names end in "-<pid>-0". This one uses the ended child's pid, the live one uses this
    // test process's pid, and only the first should be removed at start.
    const std::string stale = "TREND/.20240501000000000S.TRD.tmp-" + std::to_string(ended) + "-0";
    const std::string live = ".Day.dat.tmp-" + std::to_string(getpid()) + "-0";
    WriteText(folder_ + stale, "killed in the middle of a write");
    WriteText(folder_ + live, "still being written");

    CConfigBase config;
    RecorderSettings edited = *config.Current();
    edited.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
    ASSERT_TRUE(config.Save(edited));
    CSimulatedClock clock(kStartUtcMs, kBias, kPace);
    CollectingWorker collector;
    {
        CSampling engine(config, clock, CollectingOptions(folder_, collector));
        // The clean-up comes before the first sample.
        const auto end = std::chrono::steady_clock::now() + kPatience;
        // Waiting for the first record is enough, because the clean-up happens before the first
        // sample.
        while (collector.Seen().empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_FALSE(collector.Seen().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ + stale));
    // The file of a process that is still running keeps its contents.
    EXPECT_EQ(ReadText(folder_ + live), "still being written");
}

}  // namespace
}  // namespace vantrel::test
