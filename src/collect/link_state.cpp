/*
 * Tracks whether one peer is reachable and logs only changes: the first Up logs a connection, a
 * Down logs once until the next Up, and an Up after a Down reports the outage's length in whole
 * seconds.
 */
#include "collect/link_state.h"

namespace vantrel {

CLinkState::CLinkState(std::string peer, LogWriter writer)
    : peer_(std::move(peer)), writer_(std::move(writer)) {}

void CLinkState::Up(Clock::time_point now) {
    if (state_ == State::Down) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - downSince_);
        writer_(LogPriority::Info,
                peer_ + " available again after " + std::to_string(seconds.count()) + " s");
    } else if (state_ == State::Unknown) {
        writer_(LogPriority::Info, peer_ + " connected");
    }
    state_ = State::Up;
}

void CLinkState::Down(const std::string& reason, Clock::time_point now) {
    if (state_ == State::Down) {
        return;
    }
    writer_(LogPriority::Error, peer_ + " unavailable: " + reason);
    state_ = State::Down;
    downSince_ = now;
}

}  // namespace vantrel
