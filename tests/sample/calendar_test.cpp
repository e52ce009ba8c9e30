/*
 * Checks the civil-calendar conversions against each other: days from a date, a date and weekday
 * from seconds, and seconds back from a date, all counted from the 1970 epoch. Weekday 0 is
 * Sunday, so 1 January 1970 is 4.
 */
#include <gtest/gtest.h>

#include "sample/civil_time.h"
#include "sample/tick_record.h"

namespace vantrel {
namespace {

TEST(Calendar, WeekdayFormulaAgreesWithDayCountOverFourCenturies) {
    // 1900-03-01 .. 2300-03-01 crosses every leap-year rule, month ends and the January and
    // February shift of the formula.
    for (int64_t days = DaysFromCivil(1900, 3, 1); days < DaysFromCivil(2300, 3, 1); ++days) {
        // Each day's midnight in seconds must map back to its own date, and Weekday must agree
        // with the weekday that CalendarFromSeconds derives.
        const CalendarTime t = CalendarFromSeconds(days * kSecondsPerDay);
        ASSERT_EQ(Weekday(t.year, t.month, t.day), t.dayOfWeek)
            << t.year << "-" << t.month << "-" << t.day;
        ASSERT_EQ(DaysFromCivil(t.year, t.month, t.day), days);
    }
}

TEST(Calendar, KnownDates) {
    struct Case {
        int64_t seconds;
        uint16_t year, month, day, hour, minute, second, weekday;
    };
    // -1 checks the step back into 1969, and 2000-02-29 and 2100-01-01 check the leap rules for
    // multiples of 400 and 100.
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4},          {-1, 1969, 12, 31, 23, 59, 59, 3},
        {951782400, 2000, 2, 29, 0, 0, 0, 2}, {1709942399, 2024, 3, 8, 23, 59, 59, 5},
        {4102444800, 2100, 1, 1, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        const CalendarTime t = CalendarFromSeconds(c.seconds);
        EXPECT_EQ(t.year, c.year) << c.seconds;
        EXPECT_EQ(t.month, c.month) << c.seconds;
        EXPECT_EQ(t.day, c.day) << c.seconds;
        EXPECT_EQ(t.hour, c.hour) << c.seconds;
        EXPECT_EQ(t.minute, c.minute) << c.seconds;
        EXPECT_EQ(t.second, c.second) << c.seconds;
        EXPECT_EQ(t.dayOfWeek, c.weekday) << c.seconds;
        EXPECT_EQ(SecondsFromCalendar(t), c.seconds);
    }
}

}  // namespace
}  // namespace vantrel
