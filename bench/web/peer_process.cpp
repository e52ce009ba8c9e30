/*
 * Helpers for benchmarks that drive outside programs: polling a loopback port until a server
 * listens, and capturing a shell command's standard output.
 */
#include "peer_process.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "loopback.h"

namespace vantrel::bench {

bool WaitForListener(int port) {
    // 250 attempts at 20 ms apart give about 5 seconds.
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (AcceptsOnLoopback(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, the result is empty, the same as a command that prints nothing.
    if (pipe == nullptr)
        return output;
    char chunk[4096];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, count);
    pclose(pipe);
    return output;
}

}  // namespace vantrel::bench
