/*
 * Implements CClockSource on the POSIX real-time and monotonic clocks and the C library time-zone
 * routines. UTC readings come from CLOCK_REALTIME through CalendarFromSeconds, local readings and
 * conversions go through localtime_r, and slot sleeps are timed on CLOCK_MONOTONIC. The
 * constructor calls tzset once, so the global timezone that ReadZone reads reflects the TZ setting
 * from the start.
 */
#include "engine/clock_source_posix.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace vantrel {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerMs = 1000000;

// Signed 64-bit nanoseconds cover about 292 years either side of 1970.
int64_t Nanoseconds(const timespec& t) {
    return int64_t{t.tv_sec} * kNanosecondsPerSecond + t.tv_nsec;
}

void ReadRealtime(timespec& now) {
    clock_gettime(CLOCK_REALTIME, &now);
}

// tm_year counts from 1900 and tm_mon from 0, so both are shifted. Milliseconds truncate:
// 999,999,999 ns gives 999.
CalendarTime FromTm(const std::tm& tm, long nanoseconds) {
    CalendarTime t;
    t.year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<uint16_t>(tm.tm_mon + 1);
    t.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    t.day = static_cast<uint16_t>(tm.tm_mday);
    t.hour = static_cast<uint16_t>(tm.tm_hour);
    t.minute = static_cast<uint16_t>(tm.tm_min);
    // tm_sec can reach 60 during a leap second; clamping keeps the field within 0..59.
    t.second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // leap second
    t.millisecond = static_cast<uint16_t>(nanoseconds / 1000000);
    return t;
}

// Follows the tm_isdst convention: negative means the library does not know.
ZoneState FromDaylightFlag(int daylight) {
    if (daylight < 0) {
        return ZoneState::Unknown;
    }
    return daylight == 0 ? ZoneState::Standard : ZoneState::Daylight;
}

}  // namespace

CPosixClock::CPosixClock() {
    tzset();
}

void CPosixClock::ReadUtc(CalendarTime& utc) {
    timespec now{};
    ReadRealtime(now);
    utc = CalendarFromSeconds(now.tv_sec);
    utc.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

// The bias is the standard-time offset alone, whatever the daylight state: a timezone of -32400
// (nine hours east) gives -540. When localtime_r fails, the bias is still set and the state is
// Unknown.
ZoneState CPosixClock::ReadZone(int32_t& biasMinutes) {
    // glibc's timezone: seconds west of UTC of local standard time, set by tzset.
    biasMinutes = static_cast<int32_t>(timezone / 60);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return ZoneState::Unknown;
    }
    return FromDaylightFlag(local.tm_isdst);
}

void CPosixClock::ReadLocal(CalendarTime& local) {
    timespec now{};
    ReadRealtime(now);
    std::tm tm{};
    const std::time_t seconds = now.tv_sec;
    // If the local conversion fails, UTC fields are returned, so the caller always receives a
    // time.
    if (localtime_r(&seconds, &tm) == nullptr) {
        local = CalendarFromSeconds(now.tv_sec);
        local.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
        return;
    }
    local = FromTm(tm, now.tv_nsec);
}

// The input is whole seconds, so the millisecond is 0, and daylight receives tm_isdst unchanged.
bool CPosixClock::ToLocal(int64_t utcSeconds, CalendarTime& local, int& daylight) {
    const std::time_t seconds = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr) {
        return false;
    }
    local = FromTm(tm, 0);
    daylight = tm.tm_isdst;
    return true;
}

void CPosixClock::Sleep(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CPosixClock::SleepUntilSlot(int32_t slotMs) {
    // The deadline is taken on the monotonic clock, so that a wall-clock step during the sleep
    // does not move the wake-up: the caller's next reading sees the step, and the catch-up rules
    // deal with it.
    timespec real{};
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const int64_t slotNs = int64_t{slotMs} * kNanosecondsPerMs;
    // The offset into the slot is measured on the wall clock, so wake-ups line up with wall-clock
    // boundaries. With slotMs 100 at 12.345 s, intoSlot is 45 ms and the wake is 55 ms later on
    // the monotonic clock. A negative remainder (before 1970) is folded back into range, and
    // exactly on a boundary the sleep lasts a full slot.
    const int64_t intoSlot = Nanoseconds(real) % slotNs;
    const int64_t wake =
        Nanoseconds(deadline) + (slotNs - (intoSlot < 0 ? intoSlot + slotNs : intoSlot));
    deadline.tv_sec = static_cast<time_t>(wake / kNanosecondsPerSecond);
    deadline.tv_nsec = static_cast<long>(wake % kNanosecondsPerSecond);
    // clock_nanosleep returns the error number instead of setting errno. EINTR retries with the
    // same absolute deadline; any other error ends the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace vantrel
