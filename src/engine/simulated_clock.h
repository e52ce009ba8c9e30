#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <thread>

#include "engine/clock_source.h"
#include "storage/thread_annotations.h"

namespace vantrel {

// A clock source for tests. Simulated time moves only while every announced clock thread waits
// in Sleep, and then straight to the earliest wake-up, so the clock threads see exactly the same
// readings on every run however the machine schedules them. A pace limits how fast simulated
// time may run ahead of real time (0: as fast as the threads allow), so that threads outside
// the clock (the engine thread) can keep up.
//
// The wall clock can be moved (Jump) and daylight saving switched at given UTC times; a jump
// takes effect at the next step of simulated time, while all clock threads wait.
class CSimulatedClock : public CClockSource {
  public:
    // utcStartMs: the wall clock at creation; biasSeconds: standard bias (UTC minus local
    // standard time); pace: simulated milliseconds per real millisecond.
    CSimulatedClock(int64_t utcStartMs, int32_t biasSeconds, double pace);

    void ReadUtc(CalendarTime& utc) override;
    ZoneState ReadZone(int32_t& biasMinutes) override;
    void ReadLocal(CalendarTime& local) override;
    bool ToLocal(int64_t utcSeconds, CalendarTime& local, int& daylight) override;
    void Sleep(int32_t milliseconds) override;
    void SleepUntilSlot(int32_t slotMs) override;
    void AnnounceThread() override;
    void ThreadBegins() override;
    void ThreadEnds() override;

    // Moves the wall clock by deltaMs (negative: back) at the next step of time.
    void Jump(int64_t deltaMs);
    // The same at the first step that reaches elapsedMs of simulated time.
    void JumpAt(int64_t elapsedMs, int64_t deltaMs);
    // Daylight saving is in force from utcSeconds on (on) or ends there (off).
    void SetDaylightFrom(int64_t utcSeconds, bool on);
    // How often the clock threads have gone to sleep so far.
    int64_t ClockThreadSleeps() const;

  private:
    bool ClockThreadsWaiting() const REQUIRES(lock_);
    void Step(MutexLock& hold) REQUIRES(lock_);
    bool DaylightAt(int64_t utcSeconds) const REQUIRES(lock_);
    int64_t LocalSeconds(int64_t utcSeconds) const REQUIRES(lock_);

    mutable Mutex lock_;
    std::condition_variable_any changed_;
    const std::chrono::steady_clock::time_point realStart_;
    const double pace_;
    const int32_t biasSeconds_;
    int64_t elapsedMs_ GUARDED_BY(lock_) = 0;
    int64_t wallOffsetMs_ GUARDED_BY(lock_);
    std::multimap<int64_t, int64_t> jumps_ GUARDED_BY(lock_);  // elapsed time -> wall clock change
    std::map<int64_t, bool> daylightChanges_ GUARDED_BY(lock_);
    std::multiset<int64_t> wakeTimes_ GUARDED_BY(lock_);         // every sleeper
    std::multiset<int64_t> clockThreadWakes_ GUARDED_BY(lock_);  // sleepers among the clock threads
    std::set<std::thread::id> clockThreads_ GUARDED_BY(lock_);
    int64_t clockThreadSleeps_ GUARDED_BY(lock_) = 0;
    int announced_ GUARDED_BY(lock_) = 0;  // announced, not begun yet
    bool stepping_ GUARDED_BY(lock_) = false;
};

}  // namespace vantrel
