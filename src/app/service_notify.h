#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

// What the headless recorder tells the service manager that started it. Every call does nothing
// when no service manager listens.
class CServiceNotify {
  public:
    virtual ~CServiceNotify() = default;

    // Whether a service manager listens at all.
    virtual bool Listening() const = 0;
    // Start-up is complete; status is a line for the manager's status display.
    virtual void Ready(std::string_view status) = 0;
    // A new line for the manager's status display, ready or not.
    virtual void Status(std::string_view status) = 0;
    // The recorder still works; a manager with a watchdog restarts it when this stops coming.
    virtual void Alive() = 0;
    // The recorder has begun to stop.
    virtual void Stopping() = 0;
    // How often Alive is due; zero when the manager keeps no watchdog.
    virtual std::chrono::milliseconds AliveInterval() const = 0;
};

// The service manager of this platform, as the environment of the process names it.
std::unique_ptr<CServiceNotify> MakeServiceNotify();

// Passes every Log.txt line on to the system log as well, when the service manager collects
// standard error there. False, and nothing changed, when it does not.
bool EchoLogToSystemLog();

// Whether standard error is the system log's stream, as the service manager that started the
// program says (and not redirected since).
bool StandardErrorIsJournal();

// The line that passes message on to the system log, its priority told as that log reads it:
// error for a message that reports an error, information for the others.
std::string SystemLogLine(std::string_view message);

}  // namespace vantrel
