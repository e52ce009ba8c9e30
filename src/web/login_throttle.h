#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/log.h"
#include "storage/thread_annotations.h"

namespace vantrel {

// Failed logins a client may have within kFailureWindow before its answers slow down: room
// for a few typing mistakes.
inline constexpr int32_t kFreeFailures = 5;
// A client's failures count together while each follows the one before within this time.
inline constexpr std::chrono::seconds kFailureWindow{60};
// The wait of the first slowed answer; each further failure doubles it up to kLongestDelay.
inline constexpr std::chrono::milliseconds kFirstDelay{250};
// Below the 3 s a request head may take, so that a slowed answer still fits the time the
// connection is allowed anyway and holds its slot no longer than an idle client could.
inline constexpr std::chrono::milliseconds kLongestDelay{2000};
// Clients followed at once: the table cannot grow with the number of addresses an attacker
// has; when full, the client whose last failure is oldest is forgotten.
inline constexpr size_t kThrottledClients = 1024;

// Counts failed logins per client and says how long the answer to each must wait, so that
// guessing passwords takes seconds per guess instead of microseconds. A correct login is never
// counted or delayed. Writes one Log.txt line for each burst of failures from a client when it
// starts being slowed.
class CLoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    // Where the line of a burst goes: Log.txt unless a test or a fuzz run says otherwise.
    using LogSink = void (*)(std::string_view line);

    explicit CLoginThrottle(LogSink log = &Log) : log_(log) {}

    // Counts a failed login of client (its address as the log shows it) at now; returns the
    // time its answer waits (zero for the first kFreeFailures of a burst).
    std::chrono::milliseconds Failed(const std::string& client, Clock::time_point now)
        EXCLUDES(lock_);

  private:
    struct Burst {
        Clock::time_point last;  // of its latest failure
        int32_t count = 0;       // failures in the burst
    };

    // Makes room for one more client.
    void Evict(Clock::time_point now) REQUIRES(lock_);

    const LogSink log_;
    Mutex lock_;
    std::unordered_map<std::string, Burst> bursts_ GUARDED_BY(lock_);
};

}  // namespace vantrel
