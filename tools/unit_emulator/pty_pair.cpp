#include "pty_pair.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace vantrel::emulator {

namespace {

constexpr std::chrono::seconds kStartLimit{10};
constexpr std::chrono::milliseconds kCheckStep{5};

}  // namespace

SocatPair::SocatPair(const std::string& folder)
    : unitEnd_(folder + "/unit-tty"), recorderEnd_(folder + "/recorder-tty") {
    const std::string a = "pty,raw,echo=0,link=" + unitEnd_;
    const std::string b = "pty,raw,echo=0,link=" + recorderEnd_;
    std::vector<char*> argv = {const_cast<char*>("socat"),   const_cast<char*>("-d"),
                               const_cast<char*>("-d"),      const_cast<char*>(a.c_str()),
                               const_cast<char*>(b.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&child_, "socat", &actions, nullptr, argv.data(), environ) != 0) {
        child_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (child_ > 0 && std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(unitEnd_) && std::filesystem::exists(recorderEnd_)) {
            ready_ = true;
            break;
        }
        std::this_thread::sleep_for(kCheckStep);
    }
}

SocatPair::~SocatPair() {
    if (child_ > 0) {
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
    }
}

}  // namespace vantrel::emulator
