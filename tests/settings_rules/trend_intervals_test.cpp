/*
 * Tests the trend interval rules. AllowedIntervals gives the file spans offered for each storing
 * rate. In time division, KeepIntervalAllowed keeps a sent span that is offered and otherwise
 * replaces it with the first offered span; in samples division it leaves the span alone.
 */
#include "settings_rules/trend_intervals.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

using enum FileSpan;

TEST(TrendIntervals, EachStoringRateOffersItsOwnIntervals) {
    struct Case {
        RecordSpeed speed;
        std::vector<FileSpan> intervals;
    };
    const Case cases[] = {
        {RecordSpeed::Ms100, {Min10, Min30, Hour1}},
        {RecordSpeed::Sec1, {Hour1, Hour6, Hour12}},
        {RecordSpeed::Sec2, {Hour1, Hour6, Hour12, Day1}},
        {RecordSpeed::Min2, {Day1, Week1}},
        {RecordSpeed::Min30, {Day1, Week1, Month1}},
        {RecordSpeed::Hour1, {Week1, Month1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllowedIntervals(c.speed), c.intervals) << static_cast<int>(c.speed);
}

TEST(TrendIntervals, TimeDivisionKeepsAnAllowedIntervalAndOtherwiseTakesTheFirst) {
    struct Case {
        const char* name;
        DivisionMode mode;
        RecordSpeed speed;
        FileSpan sent;
        FileSpan stored;
    };
    const Case cases[] = {
        {"allowed", DivisionMode::Time, RecordSpeed::Sec1, Hour6, Hour6},
        {"too short for the rate", DivisionMode::Time, RecordSpeed::Sec1, Min10, Hour1},
        {"too long for the rate", DivisionMode::Time, RecordSpeed::Ms100, Month1, Min10},
        {"samples leave it alone", DivisionMode::Samples, RecordSpeed::Sec1, Min10, Min10},
    };
    for (const Case& c : cases) {
        // rec{} value-initialises every other field, so only MODE, SPEED and TRANS vary between
        // cases. For example, Sec1 with Min10 becomes Hour1, the first of Hour1, Hour6 and Hour12.
        RecSettings rec{};
        rec.MODE = c.mode;
        rec.SPEED = c.speed;
        rec.TRANS = c.sent;
        KeepIntervalAllowed(rec);
        EXPECT_EQ(rec.TRANS, c.stored) << c.name;
    }
}

}  // namespace
}  // namespace vantrel
