// The tray program and the headless recorder as processes on one data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_base.h"
#include "loopback.h"
#include "storage/data_folder.h"

// Passed to posix_spawn so that each child runs with this test's environment.
extern char** environ;

namespace vantrel {
namespace {

// Reads the whole file as bytes; a file that does not exist yet gives an empty string, so polling
// before the log is written simply finds nothing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts program with "--data folder" and sends its standard error to the errors file; returns -1
// when posix_spawn fails. The argv pointers point into arguments, which stays alive until the
// spawn has returned.
pid_t Spawn(const std::string& program, const std::string& folder, const std::string& errors) {
    std::vector<std::string> arguments{program, "--data", folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is truncated on each start and readable only by the owner, so the file holds
    // this run's messages alone.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Polls every 100 ms, up to 300 times (about 30 s). It returns the exit code, or -1 when the child
// ended by a signal. On timeout it kills the child, reaps it with a blocking waitpid so no zombie
// is left, and returns -2.
int WaitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
}

TEST(InstanceProcesses, TrayProgramKeepsTheHeadlessRecorderOutAndLogsItsStop) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The trailing slash lets file names be appended directly, as in folder + "Log.txt".
    const std::string folder = scratch.path().toStdString() + "/";
    // The data folder is switched only while the settings are saved, then restored so that the
    // rest of the run keeps its own folder.
    const std::string previous = DataFolder();
    SetDataFolder(folder);
    {
        CConfigBase config;
        auto settings = std::make_unique<RecorderSettings>();
        SetDefaults(*settings);
        settings->CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        ASSERT_TRUE(config.Save(*settings));
    }
    SetDataFolder(previous);

    const pid_t tray = Spawn(VANTREL_PATH, folder, folder + "tray.err");
    ASSERT_GT(tray, 0);
    bool started = false;
    // Waits up to 200 × 50 ms = 10 s for the tray's start line; tray.err is printed on failure.
    for (int i = 0; i < 200 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        started = ReadText(folder + "Log.txt").find("Start Vantrel") != std::string::npos;
    }
    ASSERT_TRUE(started) << ReadText(folder + "tray.err");

    const pid_t daemon = Spawn(VANTRELD_PATH, folder, folder + "daemon.err");
    ASSERT_GT(daemon, 0);
    // Exit code 1 is the headless recorder's refusal while the tray program holds the data folder.
    EXPECT_EQ(WaitExit(daemon), 1);
    EXPECT_NE(ReadText(folder + "daemon.err").find("Vantrel is already started."),
              std::string::npos);

    // Logoff without a session manager: the stop signal ends the tray program in order.
    kill(tray, SIGTERM);
    EXPECT_EQ(WaitExit(tray), 0);
    const std::string log = ReadText(folder + "Log.txt");
    EXPECT_NE(log.find("Close Vantrel"), std::string::npos);
    // The first and last match being the same means "Start Vantrel" appears only once, so the
    // refused recorder logged no start of its own.
    EXPECT_EQ(log.find("Start Vantrel"), log.rfind("Start Vantrel"));
}

}  // namespace
}  // namespace vantrel
