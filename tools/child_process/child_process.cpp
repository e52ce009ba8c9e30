/*
 * Starts a program with posix_spawnp and keeps its process id so the caller can signal it and poll
 * for its end. Wait reaps the child and sets ended_, after which Running is false, so Signal and
 * the destructor no longer touch that process id. The destructor moves from SIGTERM to SIGKILL
 * when a running child does not end within the grace time. CommandOutput runs a shell line through
 * popen and collects everything it writes to standard output.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace vantrel::test {

namespace {

constexpr std::chrono::seconds kStopGrace{10};
constexpr std::chrono::milliseconds kPollStep{10};

}  // namespace

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& errorFile) {
    // argv[0] is the program as given. The char pointers point into words, which must outlive the
    // posix_spawnp call, and the list ends with the null pointer that exec requires.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions change only the child's descriptors; the parent's stdout and stderr stay as
    // they are.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // On failure pid_ is set back to -1 so that Started and Running report false, whatever
    // posix_spawnp left in it.
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

CChildProcess::~CChildProcess() {
    if (!Running())
        return;
    Signal(SIGTERM);
    // Wait returns -1 only when the 10 s grace runs out, and only that case goes on to SIGKILL.
    if (Wait(kStopGrace) < 0) {
        Signal(SIGKILL);
        Wait(kStopGrace);
    }
}

void CChildProcess::Signal(int signal) {
    if (Running())
        kill(pid_, signal);
}

int CChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 at once while the child lives, so the loop polls every
        // 10 ms until the deadline.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            // A child ended by signal 15 gives 128 + 15 = 143; a normal exit gives its own code.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(kPollStep);
    }
    // This is also reached when the child never started (-1) and on later calls after it ended,
    // which return the stored status.
    return exitStatus_;
}

std::string CommandOutput(const std::string& command, int& status) {
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        status = -1;
        return {};
    }
    std::string text;
    char buffer[4096];
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, output))
        text.append(buffer, read);
    // pclose yields the raw wait status, not the exit code. The loop above ends when fread returns
    // 0 at the end of the output.
    status = pclose(output);
    return text;
}

}  // namespace vantrel::test
