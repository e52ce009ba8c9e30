#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "config/config_base.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

// Readers on other threads take Current() without a lock while the user-interface thread saves;
// every record they see is complete.
TEST(ConfigPublication, ReadersSeeOnlyCompleteRecords) {
    char pattern[] = "/tmp/vantrel-publish-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    SetDataFolder(pattern);

    CConfigBase config;
    constexpr int kSaves = 40;
    constexpr int kReaders = 2;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<uint64_t> iterations[kReaders] = {};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            while (!stop.load()) {
                const RecorderSettings* s = config.Current();  // once per unit of work
                if (s->CFG_AI[0].ZERO != static_cast<double>(s->CFG_WEB.PORT) - 38080.0)
                    ++torn;
                ++iterations[r];
            }
        });
    }
    auto edited = std::make_unique<RecorderSettings>(*config.Current());
    for (int i = 1; i <= kSaves; ++i) {
        edited->CFG_WEB.PORT = 38080 + i;
        edited->CFG_AI[0].ZERO = i;
        ASSERT_TRUE(config.Save(*edited));
        // The design's rule: no reader keeps a record across four publications. Waiting for each
        // reader to start a fresh unit of work keeps the test within it however slow the machine.
        uint64_t seen[kReaders];
        for (int r = 0; r < kReaders; ++r)
            seen[r] = iterations[r].load();
        for (int r = 0; r < kReaders; ++r) {
            while (iterations[r].load() < seen[r] + 2)
                std::this_thread::yield();
        }
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, 38080u + kSaves);
    std::filesystem::remove_all(pattern);
}

// Two editors that read the same record save at once: the compare and the save are one step, so
// exactly one of them wins.
TEST(ConfigPublication, OfTwoSavesFromTheSameRecordOneWins) {
    char pattern[] = "/tmp/vantrel-publish-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    SetDataFolder(pattern);
    CConfigBase config;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const uint32_t read = SettingsCheckValue(*config.Current());
        std::atomic<int> wins{0};
        std::atomic<int> conflicts{0};
        std::latch start(2);
        std::vector<std::thread> editors;
        for (int e = 0; e < 2; ++e) {
            editors.emplace_back([&, e] {
                auto edited = std::make_unique<RecorderSettings>(*config.Current());
                edited->CFG_AI[0].ZERO = round * 2 + e + 1;  // never the value in force
                start.arrive_and_wait();
                const ConfigSaveStatus status = config.SaveIfCurrent(*edited, read).status;
                wins += status == ConfigSaveStatus::Saved;
                conflicts += status == ConfigSaveStatus::Conflict;
            });
        }
        for (std::thread& editor : editors)
            editor.join();
        EXPECT_EQ(wins.load(), 1) << "round " << round;
        EXPECT_EQ(conflicts.load(), 1) << "round " << round;
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace vantrel
