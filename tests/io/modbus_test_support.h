#pragma once

// Fixtures shared by the Modbus tests: a socat pseudo-terminal pair and
// polling helpers that wait for a condition instead of sleeping blindly.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../storage/storage_fixture.h"
#include "io/io.h"
#include "pty_pair.h"

namespace vantrel::test {

using SocatPair = emulator::SocatPair;

// Safety net of every wait for an event: reached only when the event never comes.
inline constexpr std::chrono::seconds kPatience{30};
// What a loaded machine or a sanitizer build may add to a wait the link itself bounds. Ceilings
// that are the behaviour under test allow this much, and are chosen so that the wrong behaviour
// (a longer time-out, a wait without steps) still lies beyond them.
inline constexpr std::chrono::seconds kLoadMargin{3};

// A loopback listener whose accept queue is full: connection attempts to it never complete,
// as with an unreachable unit.
class BlackholeListener {
  public:
    BlackholeListener();
    ~BlackholeListener();
    bool Ready() const { return ready_; }
    uint16_t Port() const { return port_; }

  private:
    int listener_ = -1;
    std::vector<int> fillers_;
    uint16_t port_ = 0;
    bool ready_ = false;
};

// Polls condition every few milliseconds until it holds or timeout passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience);

// One sample as the engine takes it from an I/O object.
struct Sample {
    std::array<uint8_t, kFreshCount> fresh{};
    std::array<int16_t, kAiCount> ai{};
    std::array<int16_t, kDiCount> di{};
};

Sample Take(CIo& io);
// Takes samples until AI1 is fresh (true) or the patience runs out.
bool WaitForFreshSample(CIo& io, Sample& sample);

// Runs one device request through an I/O object's slot as the engine's request operations do:
// post, then poll the status of channel's unit until it completes (or fails, however long the
// link takes for that). The final status.
int32_t Transfer(CIo& io, const std::function<void()>& post, int32_t channel = 0);

// How many entries of lines equal text.
size_t CountOf(const std::vector<std::string>& lines, const std::string& text);

// A unit client whose polling cycle records every pause it asks for instead of sleeping it, and
// holds its thread in the pause numbered HoldAt (from 1) until the client stops. A test thus
// reads the cycle's cadence from the pauses, and inspects the client at a fixed point of its
// cycle, without waiting out a second of wall-clock time.
template <typename Client>
class PauseProbe : public Client {
  public:
    using Client::Client;
    ~PauseProbe() override { this->Stop(); }

    void HoldAt(size_t pause) { holdAt_ = pause; }
    // Whether the thread reached the held pause within the patience.
    bool AwaitHold() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, kPatience, [this] { return pauses_.size() >= holdAt_; });
    }
    std::vector<std::chrono::milliseconds> Pauses() {
        std::lock_guard<std::mutex> hold(lock_);
        return pauses_;
    }

  protected:
    void Pause(std::chrono::milliseconds duration) override {
        std::unique_lock<std::mutex> hold(lock_);
        pauses_.push_back(duration);
        changed_.notify_all();
        if (pauses_.size() == holdAt_) {
            // A stop request is seen through the run flag alone; look at it now and then.
            while (this->RunFlag() == 1) {
                changed_.wait_for(hold, kStopCheck);
            }
        }
    }

  private:
    static constexpr std::chrono::milliseconds kStopCheck{5};

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::chrono::milliseconds> pauses_;
    size_t holdAt_ = 0;
};

}  // namespace vantrel::test
