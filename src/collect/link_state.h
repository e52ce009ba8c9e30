#pragma once

#include <chrono>
#include <string>

#include "collect/collect_log.h"

namespace vantrel {

// Tells the log about one peer (the broker, the database): one line when it becomes
// unavailable, however long the outage lasts, and one when it is back.
class CLinkState {
  public:
    using Clock = std::chrono::steady_clock;
    // An unavailable peer is an error: nothing is stored meanwhile.
    CLinkState(std::string peer, LogWriter writer);

    void Up(Clock::time_point now = Clock::now());
    void Down(const std::string& reason, Clock::time_point now = Clock::now());
    bool IsUp() const { return state_ == State::Up; }

  private:
    enum class State { Unknown, Up, Down };

    std::string peer_;
    LogWriter writer_;
    State state_ = State::Unknown;
    Clock::time_point downSince_{};
};

}  // namespace vantrel
