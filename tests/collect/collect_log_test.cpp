// The collector's log lines: under systemd each carries the priority the journal reads and no
// program name (the journal adds it); elsewhere they name the program and their priority.

#include "collect/collect_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "../storage/storage_fixture.h"
#include "child_process.h"
#include "loopback.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(CollectLogLine, TheJournalGetsPrioritiesATerminalTheProgramName) {
    const struct {
        LogPriority priority;
        bool journal;
        const char* line;
    } cases[] = {
        {LogPriority::Error, true, "<3>Database unavailable: gone\n"},
        {LogPriority::Warning, true, "<4>Database unavailable: gone\n"},
        {LogPriority::Info, true, "<6>Database unavailable: gone\n"},
        {LogPriority::Error, false, "vantrel-collect: error: Database unavailable: gone\n"},
        {LogPriority::Warning, false, "vantrel-collect: warning: Database unavailable: gone\n"},
        {LogPriority::Info, false, "vantrel-collect: Database unavailable: gone\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollectLogLine(c.priority, "Database unavailable: gone", c.journal), c.line);
}

// The program started as systemd starts it: $JOURNAL_STREAM names its standard error. Neither
// its broker nor its database is there.
TEST(CollectLogJournal, PeersThatAreAwayAreErrorsInTheJournal) {
    const std::string folder = test::MakeTempFolder();
    const std::string errorFile = folder + "journal.err";
    test::WriteText(errorFile, "");
    struct stat info {};
    ASSERT_EQ(stat(errorFile.c_str(), &info), 0);
    const test::EnvOverride stream("JOURNAL_STREAM",
                                   std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino));
    const std::string broker = "tcp://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    test::CChildProcess collector(
        VANTREL_COLLECT_PATH,
        {"--mqtt", broker, "--db", "host=" + folder + "none", "--client-id", "journal"}, errorFile);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string text;
    while ((text = test::ReadText(errorFile)).find("<3>Broker") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    collector.Signal(SIGTERM);
    EXPECT_EQ(collector.Wait(30s), 0);
    text = test::ReadText(errorFile);
    EXPECT_TRUE(text.starts_with("<6>Start, client id journal\n<3>Database unavailable: ")) << text;
    EXPECT_NE(text.find("\n<3>Broker " + broker + " unavailable: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n<6>Stop\n")) << text;
    EXPECT_EQ(text.find("vantrel-collect:"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel
