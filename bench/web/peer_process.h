#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vantrel::bench {

// A child process started for the benchmark and stopped (SIGTERM, then reaped) on destruction.
class PeerProcess {
  public:
    explicit PeerProcess(const std::vector<std::string>& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return pid > 0; }

  private:
    pid_t pid = -1;
};

// True once something accepts connections on 127.0.0.1:port (waits up to 5 s).
bool WaitForListener(int port);
// Runs a command and returns its standard output.
std::string RunCommand(const std::string& command);

}  // namespace vantrel::bench
