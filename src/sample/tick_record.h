#pragma once

#include <cstdint>

#include "sample/civil_time.h"

namespace vantrel {

// Which clock thread made a tick.
enum class TickOrigin : uint16_t { Primary = 0, Fast = 1, Slow = 2 };

// Zone state of a tick's local calendar fields.
enum class ZoneState : int32_t { Unknown = 0, Standard = 1, Daylight = 2 };

// Length of one sampling slot; every tick's time value is a multiple of it.
inline constexpr int64_t kTickMs = 100;

// One 100 ms tick of the sampling clock. The calendar fields are local time (daylight saving
// applied); timeValue is the UTC time read as local standard time, in milliseconds since 1970,
// so it never moves when daylight saving starts or ends.
struct TickRecord {
    uint16_t year = 0;
    uint16_t month = 0;        // 1..12
    uint16_t day = 0;          // 1..31
    uint16_t hour = 0;         // 0..23
    uint16_t minute = 0;       // 0..59
    uint16_t second = 0;       // 0..59
    uint16_t millisecond = 0;  // 0, 100, ..., 900
    uint16_t weekday = 0;      // 0 = Sunday .. 6 = Saturday
    ZoneState zoneState = ZoneState::Unknown;
    int64_t timeValue = 0;
    TickOrigin origin = TickOrigin::Primary;
};

// Day of the week of a calendar date, 0 = Sunday.
constexpr uint16_t Weekday(int year, int month, int day) {
    if (month <= 2) {
        month += 12;
        year -= 1;
    }
    return static_cast<uint16_t>(
        ((13 * month + 8) / 5 + year + year / 4 - year / 100 + year / 400 + day) % 7);
}

// Local date and time to the second, and the weekday computed from the date.
constexpr void SetCalendar(TickRecord& tick, const CalendarTime& local) {
    tick.year = local.year;
    tick.month = local.month;
    tick.day = local.day;
    tick.hour = local.hour;
    tick.minute = local.minute;
    tick.second = local.second;
    tick.weekday = Weekday(tick.year, tick.month, tick.day);
}

}  // namespace vantrel
