#pragma once

#include <array>
#include <cstdint>

namespace vantrel {

// Rows a report can hold: 24 hours, up to 31 days (32 kept), 12 months.
inline constexpr int32_t kReportRowCapacity = 32;
inline constexpr int32_t kDayRows = 24;
inline constexpr int32_t kMonthRowCapacity = 32;
inline constexpr int32_t kYearRows = 12;

// The time label of a report row. Day rows use all four fields, month rows year, month and
// day, year rows year and month; unused fields stay 0.
struct RowTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;

    bool operator==(const RowTime&) const = default;
};

using RowTimes = std::array<RowTime, kReportRowCapacity>;

int32_t DaysInMonth(int32_t year, int32_t month);

// Calendar steps that roll over day, month and year ends.
RowTime NextHour(RowTime time);
RowTime NextDay(RowTime time);
RowTime PreviousDay(RowTime time);
RowTime NextMonth(RowTime time);
RowTime PreviousMonth(RowTime time);

// Each fills the row times of the period that contains t and returns its number of rows.
// Daily: the hours after the start hour `offset` (0..23), row 0 one hour after it; a time at or
// before the start hour belongs to the period that began the day before.
int32_t DayPeriod(const RowTime& t, int32_t offset, RowTimes& rows);
// Monthly: the days from day offset + 1 (offset 0..27), as many as the first day's month has.
int32_t MonthPeriod(const RowTime& t, int32_t offset, RowTimes& rows);
// Yearly: the 12 months from month offset + 1 (offset 0..11).
int32_t YearPeriod(const RowTime& t, int32_t offset, RowTimes& rows);

}  // namespace vantrel
