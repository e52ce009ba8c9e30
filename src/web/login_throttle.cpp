/*
 * Keeps, per client, a burst of failed logins that resets after a quiet kFailureWindow, and turns
 * its count into a delay that doubles from kFirstDelay up to kLongestDelay.
 */
#include "web/login_throttle.h"

#include <algorithm>
#include <climits>

namespace vantrel {

namespace {

// Doublings after which the delay has reached kLongestDelay in any case.
constexpr int32_t kMostDoublings = 16;

std::chrono::milliseconds DelayAfter(int32_t failures) {
    if (failures <= kFreeFailures)
        return std::chrono::milliseconds{0};
    // With kFreeFailures 5: the 6th failure waits 250 ms, the 7th 500, the 8th 1000, and the 9th
    // and later 2000; capping the shift at kMostDoublings keeps it from overflowing.
    const int32_t doublings = std::min(failures - kFreeFailures - 1, kMostDoublings);
    return std::min(kFirstDelay * (int64_t{1} << doublings), kLongestDelay);
}

}  // namespace

std::chrono::milliseconds CLoginThrottle::Failed(const std::string& client, Clock::time_point now) {
    MutexLock guard(lock_);
    auto found = bursts_.find(client);
    if (found == bursts_.end()) {
        if (bursts_.size() >= kThrottledClients)
            Evict(now);
        found = bursts_.emplace(client, Burst{}).first;
    }
    Burst& burst = found->second;
    // A failure more than kFailureWindow after the previous one starts a new burst.
    if (burst.count > 0 && now - burst.last > kFailureWindow)
        burst.count = 0;
    burst.last = now;
    if (burst.count < INT32_MAX)
        ++burst.count;
    // Logged only as the count reaches kFreeFailures, so once per burst.
    if (burst.count == kFreeFailures) {
        log_("Login failed " + std::to_string(kFreeFailures) + " times within a minute from " +
             client + ": its further failures are answered slowly");
    }
    return DelayAfter(burst.count);
}

void CLoginThrottle::Evict(Clock::time_point now) {
    // Stale bursts go first; only when none of them is stale does the burst with the oldest
    // failure give way.
    std::erase_if(bursts_,
                  [now](const auto& entry) { return now - entry.second.last > kFailureWindow; });
    if (bursts_.size() < kThrottledClients)
        return;
    const auto oldest = std::min_element(
        bursts_.begin(), bursts_.end(),
        [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    bursts_.erase(oldest);
}

}  // namespace vantrel
