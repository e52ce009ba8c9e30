#include "app/service_heartbeat.h"

#include <algorithm>
#include <string>

namespace vantrel {

void CServiceHeartbeat::Observe(const EngineProgress& progress) {
    if (!ready_ && progress.webPort != 0) {
        ready_ = true;
        notify_.Ready("Recording; web server on port " + std::to_string(progress.webPort));
    }
    if (progress.ticks != lastTicks_) {
        lastTicks_ = progress.ticks;
        if (notify_.AliveInterval().count() > 0)
            notify_.Alive();
    }
}

std::chrono::milliseconds CServiceHeartbeat::NextObservation() const {
    if (!notify_.Listening())
        return {};
    const std::chrono::milliseconds alive = notify_.AliveInterval();
    if (ready_)
        return alive;
    return alive.count() > 0 ? std::min(alive, kReadyPoll) : kReadyPoll;
}

}  // namespace vantrel
