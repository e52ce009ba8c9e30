#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantrel::test {

// A program started by a test or a benchmark (looked up on PATH unless given with a path).
// Standard output is discarded; standard error goes to `errorFile`, or stays the caller's when
// it is empty. A child still running at destruction is asked to stop (SIGTERM) and killed if
// it has not ended within a few seconds.
class CChildProcess {
  public:
    CChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& errorFile = {});
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return Started() && !ended_; }
    void Signal(int signal);
    // The exit status (128 + the signal for a killed child), or -1 when the child was not
    // started or has not ended within timeout.
    int Wait(std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitStatus_ = -1;
};

// Standard output of a shell command line; status gets its wait status (-1 when the shell could
// not be started).
std::string CommandOutput(const std::string& command, int& status);

}  // namespace vantrel::test
