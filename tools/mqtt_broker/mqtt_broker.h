#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "child_process.h"

namespace vantrel::test {

// A Mosquitto broker for tests: listens on 127.0.0.1:port, anonymous clients allowed, its
// configuration, persistence file and log in folder. Sessions and subscriptions are saved on
// every change, so a subscriber's queue survives a SIGKILL and a restart on the same port and
// folder. Start returns once the broker accepts connections.
class CMqttBroker {
  public:
    CMqttBroker(std::string folder, int32_t port);
    ~CMqttBroker();

    bool Start();
    // Waits until the broker has saved its sessions once (after the first subscription), so
    // that a subscriber's session survives a Kill.
    bool WaitSessionsSaved() const;
    // SIGTERM, then waits for the end: the broker saves its sessions and queues as it exits.
    bool Stop();
    // SIGKILL, then waits for the end.
    void Kill();
    int32_t Port() const { return port_; }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

  private:
    // Sends signal and waits for the end; false when the broker outlived the wait.
    bool End(int signal);

    std::string folder_;
    int32_t port_;
    std::unique_ptr<CChildProcess> process_;
};

}  // namespace vantrel::test
