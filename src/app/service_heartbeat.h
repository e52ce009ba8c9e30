#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/service_notify.h"

namespace vantrel {

// What the engine shows of its progress (CSampling's Ticks, WebPort and WebListenFailure).
struct EngineProgress {
    int64_t ticks = 0;
    int32_t webPort = 0;
    std::string webFailure = {};
};

// Tells the service manager that the recorder is ready once its web server listens, and that it
// is alive only while the engine's ticks advance: a stuck engine stops the pings, and the
// manager's watchdog restarts the recorder. While the web server cannot listen on its port, the
// status line says why.
class CServiceHeartbeat {
  public:
    // Before the web server listens the engine is looked at this often.
    static constexpr std::chrono::milliseconds kReadyPoll{100};

    explicit CServiceHeartbeat(CServiceNotify& notify) : notify_(notify) {}

    void Observe(const EngineProgress& progress);
    // How long the caller may wait before the next Observe; zero when none is needed any more.
    std::chrono::milliseconds NextObservation() const;

  private:
    CServiceNotify& notify_;
    bool ready_ = false;
    int64_t lastTicks_ = 0;
    std::string webFailure_;
};

}  // namespace vantrel
