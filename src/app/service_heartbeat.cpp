/*
 * Turns engine progress into service-manager notices. Each Observe compares progress with the
 * state it remembers: Ready once, when a web port first appears; Status on each change of the
 * listen failure; and Alive on each advance of ticks. NextObservation tells the loop how soon to
 * call again.
 */
#include "app/service_heartbeat.h"

#include <algorithm>
#include <string>

namespace vantrel {

namespace {

std::string ListeningStatus(int32_t port) {
    return "Recording; web server on port " + std::to_string(port);
}

}  // namespace

void CServiceHeartbeat::Observe(const EngineProgress& progress) {
    // A status line goes out only when the failure text changes, not on every poll.
    if (progress.webFailure != webFailure_) {
        webFailure_ = progress.webFailure;
        if (!webFailure_.empty())
            notify_.Status("Web server not listening: " + webFailure_ + "; trying again");
        else if (ready_ && progress.webPort != 0)
            notify_.Status(ListeningStatus(progress.webPort));
    }
    // ready_ keeps Ready to a single message, even as the port or the failure changes later.
    if (!ready_ && progress.webPort != 0) {
        ready_ = true;
        notify_.Ready(ListeningStatus(progress.webPort));
    }
    // Unchanged ticks send no Alive, so a stuck engine lets the watchdog fire.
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
    // Before ready, the poll interval is 100 ms or the alive interval when that is shorter: alive
    // 50 ms gives 50, and alive 0 gives 100.
    return alive.count() > 0 ? std::min(alive, kReadyPoll) : kReadyPoll;
}

}  // namespace vantrel
