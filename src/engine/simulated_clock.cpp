/*
 * Implements a test clock in which simulated time moves only inside Step. A sleeper calls Step
 * once every registered clock thread is asleep and no announced thread is still to begin. Step
 * moves elapsedMs_ to the earliest pending wake-up and applies any wall-clock jumps scheduled up
 * to that time. Every reading is derived from elapsedMs_ + wallOffsetMs_ under lock_; local time
 * subtracts the fixed bias and adds an hour where the daylight table says so. A clock thread must
 * call AnnounceThread before it is started, ThreadBegins when it runs and ThreadEnds on exit.
 * Sleepers outside that set are stepped to, but never hold time back.
 */
#include "engine/simulated_clock.h"

namespace vantrel {

namespace {

constexpr int64_t kDaylightShiftSeconds = 3600;

// The quotient is rounded toward minus infinity, unlike `/`: FloorDiv(-1500, 1000) is -2, so -1500
// ms becomes second -2 plus 500 ms, and the millisecond part stays within 0..999.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

CalendarTime CalendarFromMs(int64_t ms) {
    CalendarTime t = CalendarFromSeconds(FloorDiv(ms, 1000));
    t.millisecond = static_cast<uint16_t>(ms - FloorDiv(ms, 1000) * 1000);
    return t;
}

}  // namespace

CSimulatedClock::CSimulatedClock(int64_t utcStartMs, int32_t biasSeconds, double pace)
    : realStart_(std::chrono::steady_clock::now()),
      pace_(pace),
      biasSeconds_(biasSeconds),
      wallOffsetMs_(utcStartMs) {}

// upper_bound finds the first change after utcSeconds; the entry before it is the last change at
// or before that time, so a change set exactly at utcSeconds already applies. When no change lies
// at or before it, standard time holds.
bool CSimulatedClock::DaylightAt(int64_t utcSeconds) const {
    auto change = daylightChanges_.upper_bound(utcSeconds);
    if (change == daylightChanges_.begin()) {
        return false;
    }
    return std::prev(change)->second;
}

// The bias is UTC minus local standard time, so it is subtracted: a bias of -3600 with daylight
// saving on gives UTC + 7200.
int64_t CSimulatedClock::LocalSeconds(int64_t utcSeconds) const {
    return utcSeconds - biasSeconds_ + (DaylightAt(utcSeconds) ? kDaylightShiftSeconds : 0);
}

void CSimulatedClock::ReadUtc(CalendarTime& utc) {
    MutexLock hold(lock_);
    utc = CalendarFromMs(elapsedMs_ + wallOffsetMs_);
}

ZoneState CSimulatedClock::ReadZone(int32_t& biasMinutes) {
    MutexLock hold(lock_);
    biasMinutes = biasSeconds_ / 60;
    return DaylightAt(FloorDiv(elapsedMs_ + wallOffsetMs_, 1000)) ? ZoneState::Daylight
                                                                  : ZoneState::Standard;
}

void CSimulatedClock::ReadLocal(CalendarTime& local) {
    MutexLock hold(lock_);
    const int64_t utcMs = elapsedMs_ + wallOffsetMs_;
    const int64_t utcSeconds = FloorDiv(utcMs, 1000);
    // Only whole seconds are shifted; the UTC millisecond part is added back unchanged.
    local = CalendarFromMs(LocalSeconds(utcSeconds) * 1000 + (utcMs - utcSeconds * 1000));
}

bool CSimulatedClock::ToLocal(int64_t utcSeconds, CalendarTime& local, int& daylight) {
    MutexLock hold(lock_);
    local = CalendarFromSeconds(LocalSeconds(utcSeconds));
    daylight = DaylightAt(utcSeconds) ? 1 : 0;
    return true;
}

// Time may step only when no announced thread is still to begin, every clock thread has a wake-up
// registered, and the earliest of those lies ahead, so no clock thread is due but not yet running.
bool CSimulatedClock::ClockThreadsWaiting() const {
    return announced_ == 0 && clockThreadWakes_.size() == clockThreads_.size() &&
           (clockThreadWakes_.empty() || *clockThreadWakes_.begin() > elapsedMs_);
}

// Registers the wake-up, then loops: when no step is under way and all clock threads wait, this
// sleeper advances time itself; otherwise it waits on changed_. A length of zero or less wakes at
// the current time, so the loop is skipped.
void CSimulatedClock::Sleep(int32_t milliseconds) {
    MutexLock hold(lock_);
    const bool clockThread = clockThreads_.contains(std::this_thread::get_id());
    const int64_t wake = elapsedMs_ + (milliseconds > 0 ? milliseconds : 0);
    const auto mine = wakeTimes_.insert(wake);
    const auto mineAsClock = clockThread ? clockThreadWakes_.insert(wake) : clockThreadWakes_.end();
    clockThreadSleeps_ += clockThread ? 1 : 0;
    while (elapsedMs_ < wake) {
        if (!stepping_ && ClockThreadsWaiting()) {
            Step(hold);
        } else {
            changed_.wait(hold);
        }
    }
    // Erasing by iterator removes this sleeper's own entry, not others with the same time; the
    // notification lets the waiters re-check.
    wakeTimes_.erase(mine);
    if (clockThread) {
        clockThreadWakes_.erase(mineAsClock);
    }
    changed_.notify_all();
}

// Sleeps to the next wall-clock multiple of slotMs, and a full slot when already on one: with
// slotMs 100, a wall time ending in 30 ms sleeps 70 ms, one ending in 00 sleeps 100.
void CSimulatedClock::SleepUntilSlot(int32_t slotMs) {
    int64_t intoSlot = 0;
    {
        MutexLock hold(lock_);
        intoSlot =
            elapsedMs_ + wallOffsetMs_ - FloorDiv(elapsedMs_ + wallOffsetMs_, slotMs) * slotMs;
    }
    Sleep(static_cast<int32_t>(slotMs - intoSlot));
}

int64_t CSimulatedClock::ClockThreadSleeps() const {
    MutexLock hold(lock_);
    return clockThreadSleeps_;
}

// Callers hold a wake-up after elapsedMs_ (their own), so the dereference below has an entry. With
// a pace, it first waits in real time until target / pace ms after creation: pace 10 and target
// 5000 wait until 500 ms. wait_until releases lock_ meanwhile.
void CSimulatedClock::Step(MutexLock& hold) {
    stepping_ = true;
    if (pace_ > 0) {
        const int64_t target = *wakeTimes_.upper_bound(elapsedMs_);
        const auto due =
            realStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double, std::milli>(target / pace_));
        while (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(hold, due);
        }
    }
    // A thread may have begun or ended, or a sleeper with an earlier wake-up arrived, meanwhile.
    // Sleepers already due but not yet running are passed over.
    const auto next = wakeTimes_.upper_bound(elapsedMs_);
    if (ClockThreadsWaiting() && next != wakeTimes_.end()) {
        elapsedMs_ = *next;
        // Every jump keyed at or before the new time applies, several of them summed; a Jump made
        // at the current time is therefore applied on this step.
        const auto reached = jumps_.upper_bound(elapsedMs_);
        for (auto jump = jumps_.begin(); jump != reached; ++jump) {
            wallOffsetMs_ += jump->second;
        }
        jumps_.erase(jumps_.begin(), reached);
    }
    // While stepping_ was set, other sleepers waited instead of starting a second step during the
    // paced wait.
    stepping_ = false;
    changed_.notify_all();
}

// Time cannot step until the announced thread calls ThreadBegins.
void CSimulatedClock::AnnounceThread() {
    MutexLock hold(lock_);
    ++announced_;
}

void CSimulatedClock::ThreadBegins() {
    {
        MutexLock hold(lock_);
        --announced_;
        clockThreads_.insert(std::this_thread::get_id());
    }
    changed_.notify_all();
}

void CSimulatedClock::ThreadEnds() {
    {
        MutexLock hold(lock_);
        clockThreads_.erase(std::this_thread::get_id());
    }
    changed_.notify_all();
}

void CSimulatedClock::Jump(int64_t deltaMs) {
    MutexLock hold(lock_);
    jumps_.emplace(elapsedMs_, deltaMs);
}

void CSimulatedClock::JumpAt(int64_t elapsedMs, int64_t deltaMs) {
    MutexLock hold(lock_);
    jumps_.emplace(elapsedMs, deltaMs);
}

void CSimulatedClock::SetDaylightFrom(int64_t utcSeconds, bool on) {
    MutexLock hold(lock_);
    // A second call for the same second replaces the first.
    daylightChanges_[utcSeconds] = on;
}

}  // namespace vantrel
