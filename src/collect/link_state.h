#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vantrel {

// Tells the log about one peer (the broker, the database): one line when it becomes
// unavailable, however long the outage lasts, and one when it is back.
class CLinkState {
  public:
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(const std::string& line)>;

    CLinkState(std::string peer, Writer writer);

    void Up(Clock::time_point now = Clock::now());
    void Down(const std::string& reason, Clock::time_point now = Clock::now());
    bool IsUp() const { return state_ == State::Up; }

  private:
    enum class State { Unknown, Up, Down };

    std::string peer_;
    Writer writer_;
    State state_ = State::Unknown;
    Clock::time_point downSince_{};
};

}  // namespace vantrel
