/*
 * Builds report row times by stepping through the calendar. Each period's start comes from the
 * given time and a clamped offset. It is moved back a day, month or year when the time is not yet
 * past it. It is then advanced one hour, day or month per row. DaysInMonth drives every month-end
 * rollover, using Gregorian leap years.
 */
#include "report/report_period.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr int32_t kHoursPerDay = 24;
constexpr int32_t kMonthsPerYear = 12;
// Highest start offsets: hour 23, day 28 (every month has it), month 12.
constexpr int32_t kMaxDayOffset = 23;
constexpr int32_t kMaxMonthOffset = 27;
constexpr int32_t kMaxYearOffset = 11;

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int32_t DaysInMonth(int32_t year, int32_t month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(year) ? 29 : 28;
        default:
            return 31;
    }
}

RowTime NextHour(RowTime time) {
    if (++time.hour < kHoursPerDay) {
        return time;
    }
    time.hour = 0;
    return NextDay(time);
}

RowTime NextDay(RowTime time) {
    if (++time.day <= DaysInMonth(time.year, time.month)) {
        return time;
    }
    time.day = 1;
    if (++time.month > kMonthsPerYear) {
        time.month = 1;
        ++time.year;
    }
    return time;
}

RowTime PreviousDay(RowTime time) {
    if (--time.day >= 1) {
        return time;
    }
    if (--time.month < 1) {
        time.month = kMonthsPerYear;
        --time.year;
    }
    // The day is set after the month changes, so it takes the new month's length: stepping back
    // from March 1 gives February 28 or 29.
    time.day = DaysInMonth(time.year, time.month);
    return time;
}

RowTime NextMonth(RowTime time) {
    if (++time.month > kMonthsPerYear) {
        time.month = 1;
        ++time.year;
    }
    return time;
}

RowTime PreviousMonth(RowTime time) {
    if (--time.month < 1) {
        time.month = kMonthsPerYear;
        --time.year;
    }
    return time;
}

int32_t DayPeriod(const RowTime& t, int32_t offset, RowTimes& rows) {
    // Rows beyond the returned count stay zeroed.
    rows = {};
    offset = std::clamp(offset, 0, kMaxDayOffset);
    RowTime start{t.year, t.month, t.day, offset};
    // Only the hour is compared. With offset 8, a time at hour 8 starts from yesterday 08:00, so
    // its rows run from yesterday 09:00 to today 08:00. At hour 9 the period starts today 08:00,
    // so its rows run from 09:00 today to 08:00 tomorrow.
    if (offset >= t.hour) {
        start = PreviousDay(start);
    }
    rows[0] = NextHour(start);
    for (int32_t i = 1; i < kDayRows; ++i) {
        rows[i] = NextHour(rows[i - 1]);
    }
    return kDayRows;
}

int32_t MonthPeriod(const RowTime& t, int32_t offset, RowTimes& rows) {
    rows = {};
    offset = std::clamp(offset, 0, kMaxMonthOffset);
    RowTime start{t.year, t.month, offset + 1, 0};
    // With offset 9 the period starts on day 10. On day 9, 8 < 9, so the period began on the 10th
    // of the previous month. On day 10 it begins this month.
    if (t.day - 1 < offset) {
        start = PreviousMonth(start);
    }
    // The row count is the length of the start month. A period starting January 10 has 31 rows,
    // ending February 9.
    const int32_t count = DaysInMonth(start.year, start.month);
    rows[0] = start;
    for (int32_t i = 1; i < count; ++i) {
        rows[i] = NextDay(rows[i - 1]);
    }
    return count;
}

int32_t YearPeriod(const RowTime& t, int32_t offset, RowTimes& rows) {
    rows = {};
    offset = std::clamp(offset, 0, kMaxYearOffset);
    RowTime start{t.year, offset + 1, 0, 0};
    // With offset 3 the year starts in April. In March, 2 < 3, so the period started the previous
    // April.
    if (t.month - 1 < offset) {
        --start.year;
    }
    rows[0] = start;
    for (int32_t i = 1; i < kYearRows; ++i) {
        rows[i] = NextMonth(rows[i - 1]);
    }
    return kYearRows;
}

}  // namespace vantrel
