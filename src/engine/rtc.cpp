/*
 * Generates one TickRecord for each 100 ms wall-clock slot and posts pointers to them through
 * mailbox_. The primary thread, started by the constructor, waits for each new slot, stamps a tick
 * from a UTC and local reading, and compares its time value with the previous one. A step off 100
 * ms that is smaller than kCatchUpLimitMs hands over to a catch-up thread. That thread posts ticks
 * from a running expected_ value, faster (Fast) or slower (Slow) than the wall clock, until the
 * two meet. Ticks are reused in turn from a ring of kTickRingSize records; running_ and
 * catchingUp_ are flags shared by the threads.
 */
#include "engine/rtc.h"

#include "storage/trace.h"

namespace vantrel {

struct CRtc::CatchUpMode {
    const char* name;  // in the trace lines
    TickOrigin origin;
    int32_t passMs;
    bool ahead;  // the wall clock is ahead of the last tick (fast)
};

namespace {

constexpr int kSlotsPerSecond = 10;

// millisecond / 100 gives a slot digit from 0 to 9; 347 ms is slot 3.
int SlotDigit(const CalendarTime& utc) {
    return utc.millisecond / kTickMs;
}

// Time value of a UTC reading: its fields read as local standard time, in milliseconds.
int64_t TimeValue(const CalendarTime& utc, int32_t biasMinutes, int64_t millisecond) {
    // FillTick undoes the bias by subtracting biasMinutes * 60 again. With bias -540, the value
    // sits 32,400,000 ms below the reading's own UTC milliseconds.
    return (SecondsFromCalendar(utc) + int64_t{biasMinutes} * 60) * 1000 + millisecond;
}

}  // namespace

// The thread is announced before it is created, so a simulated clock counts it before its first
// sleep.
CRtc::CRtc(CClockSource& clock)
    : clock_(clock), ticks_(std::make_unique<TickRecord[]>(kTickRingSize)) {
    clock_.AnnounceThread();
    primaryThread_ = std::thread([this] { ClockThread(); });
}

// The loop stops after its current slot. CatchUp also checks running_ after each pass, so a
// running catch-up ends and is joined by the primary thread before this join returns.
CRtc::~CRtc() {
    running_ = 0;
    primaryThread_.join();
}

void CRtc::Read(Reading& reading) {
    clock_.ReadUtc(reading.utc);
    reading.zone = clock_.ReadZone(reading.biasMinutes);
    clock_.ReadLocal(reading.local);
}

// Read makes three separate clock calls, so it repeats until UTC and local agree on the second; a
// pair that straddles a second boundary is discarded.
void CRtc::ReadSameSecond(Reading& reading) {
    do {
        Read(reading);
    } while (reading.utc.second != reading.local.second);
}

// Returns the first consistent reading in a new slot. Otherwise it sleeps to the next boundary and
// reads again, since the wake may come early or late.
void CRtc::WaitForNextSlot(Reading& reading, int lastDigit) {
    for (;;) {
        Read(reading);
        if (reading.utc.second != reading.local.second) {
            continue;
        }
        if (SlotDigit(reading.utc) != lastDigit) {
            return;
        }
        clock_.SleepUntilSlot(kTickMs);
    }
}

// The calendar fields come from the local reading, but the millisecond is rounded down to the slot
// start (347 becomes 300). The time value uses that rounded millisecond, so in steady running
// ticks differ by exactly 100.
TickRecord& CRtc::MakeTick(const Reading& reading) {
    TickRecord& tick = ticks_[tickIndex_];
    const int digit = SlotDigit(reading.utc);
    SetCalendar(tick, reading.local);
    tick.millisecond = static_cast<uint16_t>(digit * kTickMs);
    tick.timeValue = TimeValue(reading.utc, reading.biasMinutes, tick.millisecond);
    tick.zoneState = reading.zone;
    tick.origin = TickOrigin::Primary;
    tickIndex_ = (tickIndex_ + 1) % kTickRingSize;
    return tick;
}

void CRtc::ClockThread() {
    clock_.ThreadBegins();
    static constexpr CatchUpMode kFast{"Fast", TickOrigin::Fast, kFastPassMs, true};
    static constexpr CatchUpMode kSlow{"Slow", TickOrigin::Slow, kSlowPassMs, false};
    static_assert(kTickMs * kSlotsPerSecond == 1000);

    Reading reading;
    // Taking the current digit first makes the first tick fall in the next slot.
    ReadSameSecond(reading);
    int lastDigit = SlotDigit(reading.utc);
    bool havePrevious = false;
    int64_t previousValue = 0;
    while (running_ != 0) {
        WaitForNextSlot(reading, lastDigit);
        TickRecord& tick = MakeTick(reading);
        if (havePrevious && catchingUp_ == 0) {
            // x is the step's distance from 100 ms. A previous value of 5,000 and a tick at 5,400
            // give x = 300, which starts Fast if below the limit. Gaps at or beyond
            // ±kCatchUpLimitMs start nothing, and the new value becomes the reference.
            const int64_t x = tick.timeValue - previousValue - kTickMs;
            if (x >= 1 && x < kCatchUpLimitMs) {
                StartCatchUp(kFast, previousValue);
            } else if (x <= -1 && x > -kCatchUpLimitMs) {
                StartCatchUp(kSlow, previousValue);
            }
        }
        previousValue = tick.timeValue;
        havePrevious = true;
        if (catchingUp_ == 0) {
            mailbox_.Post(&tick);
        } else {
            // The catch-up thread makes this slot's tick again.
            havePrevious = false;
            // Waits through the clock source, so a simulated clock can advance, until CatchUp
            // clears the flag; then it joins the catch-up thread.
            while (catchingUp_ != 0) {
                clock_.Sleep(kCatchUpWaitMs);
            }
            catchUpThread_.join();
        }
        // lastDigit becomes the slot current after the catch-up, so WaitForNextSlot waits for the
        // one after it.
        ReadSameSecond(reading);
        lastDigit = SlotDigit(reading.utc);
    }
    clock_.ThreadEnds();
    running_ = -1;
}

// catchingUp_ is set before the thread starts, so the primary sees it as soon as this returns.
// mode is captured by reference and refers to ClockThread's static objects, which outlive the
// thread.
void CRtc::StartCatchUp(const CatchUpMode& mode, int64_t previousValue) {
    Trace("Sampling -- %s -- Start.\n", mode.name);
    catchingUp_ = 1;
    expected_ = previousValue;
    clock_.AnnounceThread();
    catchUpThread_ = std::thread([this, &mode] { CatchUp(mode); });
}

// Takes its value from expected_ and shares the ring index with MakeTick; the primary does not
// make ticks while catchingUp_ is set.
void CRtc::PostNext(TickOrigin origin) {
    TickRecord& tick = ticks_[tickIndex_];
    FillTick(tick, origin);
    mailbox_.Post(&tick);
    tickIndex_ = (tickIndex_ + 1) % kTickRingSize;
}

// Each pass takes e from expected_, advances expected_ by 100, and compares e with the wall
// clock's slot. For Fast with ticks last at 5,000 and the clock at 5,400, the first diff is 400,
// so limit is 400. The pass then posts 5,100 and sleeps passMs. A diff of 0 posts one last tick
// and ends.
void CRtc::CatchUp(const CatchUpMode& mode) {
    clock_.ThreadBegins();
    bool firstPass = true;
    int64_t limit = 0;
    for (;;) {
        CalendarTime utc;
        clock_.ReadUtc(utc);
        int32_t biasMinutes = 0;
        clock_.ReadZone(biasMinutes);
        const int64_t now = TimeValue(utc, biasMinutes, utc.millisecond);
        const int64_t slot = now - now % kTickMs;
        const int64_t e = expected_;
        expected_ = e + kTickMs;
        const int64_t diff = mode.ahead ? slot - e : e - slot;
        if (firstPass) {
            limit = diff;
            firstPass = false;
        }
        if (diff == 0) {
            PostNext(mode.origin);
            break;
        }
        // Ends when the clock has crossed the ticks in the other direction, or the gap has reached
        // the limit.
        if (diff < 0 || diff >= kCatchUpLimitMs) {
            Trace("Sampling -- %s -- Error[%d]\n", mode.name, static_cast<int>(diff));
            break;
        }
        // limit holds the previous pass's gap, so a gap that grows means the catch-up is falling
        // behind.
        if (diff > limit) {
            Trace("Sampling -- %s diff -- Error[%d]\n", mode.name, static_cast<int>(diff));
            break;
        }
        limit = diff;
        PostNext(mode.origin);
        clock_.Sleep(mode.passMs);
        // Checked after every pass, so the destructor's stop request also ends a catch-up.
        if (running_ == 0) {
            break;
        }
    }
    Trace("Sampling -- %s -- End.\n", mode.name);
    // Clearing the flag releases the primary's wait loop, which then joins this thread.
    catchingUp_ = 0;
    clock_.ThreadEnds();
}

void CRtc::FillTick(TickRecord& record, TickOrigin origin) {
    int32_t biasMinutes = 0;
    clock_.ReadZone(biasMinutes);
    // Subtracting the bias turns the time value back into UTC seconds. If ToLocal fails, the UTC
    // fields are used and daylight stays -1, which gives Unknown.
    const int64_t seconds = expected_ / 1000 - int64_t{biasMinutes} * 60;
    CalendarTime local;
    int daylight = -1;
    if (!clock_.ToLocal(seconds, local, daylight)) {
        local = CalendarFromSeconds(seconds);
    }
    SetCalendar(record, local);
    // The millisecond comes from expected_: 5,100 gives 100.
    record.millisecond = static_cast<uint16_t>(expected_ % 1000);
    record.timeValue = expected_;
    record.origin = origin;
    record.zoneState = daylight < 0    ? ZoneState::Unknown
                       : daylight == 0 ? ZoneState::Standard
                                       : ZoneState::Daylight;
}

}  // namespace vantrel
