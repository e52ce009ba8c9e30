#pragma once

#include <string>

namespace vantrel::bench {

// True once something accepts connections on 127.0.0.1:port (waits up to 5 s).
bool WaitForListener(int port);
// Runs a command and returns its standard output.
std::string RunCommand(const std::string& command);

}  // namespace vantrel::bench
