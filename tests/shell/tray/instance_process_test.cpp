// The tray program and the headless recorder as processes on one data folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "config/config_base.h"
#include "loopback.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

// The bound for each wait on a child, both for the recorder's refusal and for the tray program's
// stop.
constexpr std::chrono::seconds kExitWait{30};

// Reads a whole file as bytes, or an empty string when it does not exist yet.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InstanceProcesses, TrayProgramKeepsTheHeadlessRecorderOutAndLogsItsStop) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string folder = scratch.path().toStdString() + "/";
    const std::string previous = DataFolder();
    // The scratch folder is the data folder only while the settings with a free web port are
    // saved; the previous one is restored afterwards.
    SetDataFolder(folder);
    {
        CConfigBase config;
        auto settings = std::make_unique<RecorderSettings>();
        SetDefaults(*settings);
        settings->CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        ASSERT_TRUE(config.Save(*settings));
    }
    SetDataFolder(previous);

    // The tray program runs on the scratch folder, and its standard error goes to tray.err, which
    // is printed if no start line appears.
    test::CChildProcess tray(VANTREL_PATH, {"--data", folder}, folder + "tray.err");
    ASSERT_TRUE(tray.Started());
    bool started = false;
    // Polls Log.txt up to 200 × 50 ms = 10 s for the tray's start line.
    for (int i = 0; i < 200 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        started = ReadText(folder + "Log.txt").find("Start Vantrel") != std::string::npos;
    }
    ASSERT_TRUE(started) << ReadText(folder + "tray.err");

    test::CChildProcess daemon(VANTRELD_PATH, {"--data", folder}, folder + "daemon.err");
    ASSERT_TRUE(daemon.Started());
    // Exit code 1 is the refusal of a second instance on the same data folder.
    EXPECT_EQ(daemon.Wait(kExitWait), 1);
    EXPECT_NE(ReadText(folder + "daemon.err").find("Vantrel is already started."),
              std::string::npos);

    // Logoff without a session manager: the stop signal ends the tray program in order.
    tray.Signal(SIGTERM);
    EXPECT_EQ(tray.Wait(kExitWait), 0);
    const std::string log = ReadText(folder + "Log.txt");
    EXPECT_NE(log.find("Close Vantrel"), std::string::npos);
    // The first and last match being the same means only one "Start Vantrel" line was written, so
    // the refused recorder logged no start.
    EXPECT_EQ(log.find("Start Vantrel"), log.rfind("Start Vantrel"));
}

}  // namespace
}  // namespace vantrel
