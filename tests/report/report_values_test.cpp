/*
 * Checks the fixed-point report values and the helpers built on them. ReportNumber keeps an
 * integer value with a count of decimal places and a matching scale, and formatting, conversion
 * from double, division and rescaling all truncate toward zero. HourSample folds per-second
 * doubles into one hour's count, current, extremes, sum and average, and tracks validity
 * separately. ReportChannel holds one column of cells: Missing, Number or Text up to the last
 * store and Empty after it, with a summary over the Number cells only. The period functions fill
 * the row labels of a day, month or year report for a given time and offset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "report/report_channel.h"
#include "report/report_hour_sample.h"
#include "report/report_number.h"
#include "report/report_period.h"

namespace vantrel {
namespace {

// Each row gives places, the scaled value to format and the exact text expected.
struct FormatCase {
    int32_t places;
    int64_t value;
    const char* text;
};

TEST(ReportNumber, FormatsWithTheSignRule) {
    // Negative values below one keep their sign before the leading zero, so -5 at 2 places gives
    // "-0.05"; zero places print no decimal point.
    const FormatCase cases[] = {
        {2, -150, "-1.50"}, {2, -5, "-0.05"},     {0, -7, "-7"},          {3, 1234, "1.234"},
        {1, 0, "0.0"},      {3, -1000, "-1.000"}, {2, 123456, "1234.56"}, {0, 42, "42"},
        {1, -1, "-0.1"},    {3, 7, "0.007"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatNumber(MakeReportNumber(c.places, c.value)), c.text)
            << c.places << " " << c.value;
    }
}

TEST(ReportNumber, TruncatesTowardZero) {
    // -1.5 at 2 places is exactly -150, while 1.999 gives 199, not 200: the part past the places
    // is dropped, not rounded.
    EXPECT_EQ(NumberFromDouble(-1.5, 2).value, -150);
    EXPECT_EQ(NumberFromDouble(1.999, 2).value, 199);
    EXPECT_EQ(NumberFromDouble(-1.999, 2).value, -199);
    // 1e10 at 3 places is 1e13, which is converted in full and not held at any limit.
    EXPECT_EQ(NumberFromDouble(1e10, 3).value, 10000000000000);
    // -7 / 2 gives -3, so division truncates toward zero rather than flooring to -4.
    EXPECT_EQ(Divide(MakeReportNumber(0, -7), 2).value, -3);
    // -1.29 cut to one place is -1.2 (-12); 1.23 widened to three places is multiplied by 10 to
    // 1230; 1.999 at zero places drops to 1.
    EXPECT_EQ(Rescale(MakeReportNumber(2, -129), 1).value, -12);
    EXPECT_EQ(Rescale(MakeReportNumber(2, 123), 3).value, 1230);
    EXPECT_EQ(Rescale(MakeReportNumber(3, 1999), 0).value, 1);
}

TEST(ReportNumber, ClampsPlacesAndComparesAcrossPlaces) {
    ReportNumber number;
    // A default-constructed number has three places with scale 1000.
    EXPECT_EQ(number.places, 3);
    EXPECT_EQ(number.scale, 1000);
    number.value = 5;
    // SetPlaces clamps to the range 0..3 and also zeroes the value, so -1 gives places 0, scale 1
    // and value 0.
    number.SetPlaces(-1);
    EXPECT_EQ(number.places, 0);
    EXPECT_EQ(number.scale, 1);
    EXPECT_EQ(number.value, 0);
    // 7 is clamped to 3 places.
    number.SetPlaces(7);
    EXPECT_EQ(number.scale, 1000);

    // Compare brings both sides to common places first: 1.50 equals 1.5, 1.49 is less, and 2 is
    // greater than 1.999.
    EXPECT_EQ(Compare(MakeReportNumber(2, 150), MakeReportNumber(1, 15)), 0);
    EXPECT_LT(Compare(MakeReportNumber(2, 149), MakeReportNumber(1, 15)), 0);
    EXPECT_GT(Compare(MakeReportNumber(0, 2), MakeReportNumber(3, 1999)), 0);
}

TEST(HourSample, KeepsStatisticsOverValidAndInvalidSamples) {
    HourSample sample;
    sample.SetPlaces(2);
    // The sum is 1.5 - 2.25 + 3.0 = 2.25 at two places (225), and the average is 225 / 3 = 75.
    // Current follows the last sample, whether it was valid or not.
    sample.Add(1.5, true);
    sample.Add(-2.25, false);
    sample.Add(3.0, false);
    EXPECT_EQ(sample.count, 3);
    EXPECT_EQ(sample.current.value, 300);
    EXPECT_EQ(sample.maximum.value, 300);
    EXPECT_EQ(sample.minimum.value, -225);
    EXPECT_EQ(sample.sum.value, 225);
    EXPECT_EQ(sample.average.value, 75);
    // lastValid reflects only the latest sample, while anyValid stays set once any sample was
    // valid.
    EXPECT_EQ(sample.lastValid, 0);
    EXPECT_EQ(sample.anyValid, 1);

    // Reset clears the counters but keeps the places set before.
    sample.Reset();
    EXPECT_EQ(sample.count, 0);
    EXPECT_EQ(sample.anyValid, 0);
    EXPECT_EQ(sample.sum.places, 2);
    sample.Add(-0.5, true);
    EXPECT_EQ(sample.maximum.value, -50) << "the first sample sets maximum and minimum";
    EXPECT_EQ(sample.minimum.value, -50);
}

// Computed channels can be infinite or not a number (a division by zero, say): the hour's
// statistics stay defined, held at the bound, and such a sample never counts as valid.
TEST(HourSample, HoldsValuesThatAreNotFiniteWithinTheBound) {
    struct Case {
        double v;
        int64_t current;
        uint8_t valid;
    };
    // Not-a-number maps to 0, and infinities to the signed limit; both are marked invalid. Finite
    // values beyond the limit are held at it but stay valid as given.
    const int64_t limit = static_cast<int64_t>(kReportScaledLimit);
    const Case cases[] = {
        {std::nan(""), 0, 0}, {HUGE_VAL, limit, 0}, {-HUGE_VAL, -limit, 0},
        {1e300, limit, 1},    {-1e300, -limit, 1},
    };
    for (const Case& c : cases) {
        HourSample sample;
        sample.SetPlaces(3);
        // 36000 adds, ten hours of seconds, check that the average still equals the held value
        // after many held samples.
        for (int i = 0; i < 36000; ++i) {
            sample.Add(c.v, true);
        }
        EXPECT_EQ(sample.current.value, c.current) << c.v;
        EXPECT_EQ(sample.average.value, c.current) << c.v;
        EXPECT_EQ(sample.lastValid, c.valid) << c.v;
        EXPECT_EQ(sample.anyValid, c.valid) << c.v;
    }
}

// Each case gives the time, the offset, the period function under test, the row count it must
// return and the labels of its first and last rows.
struct PeriodCase {
    const char* what;
    RowTime t;
    int32_t offset;
    int32_t (*period)(const RowTime&, int32_t, RowTimes&);
    int32_t rows;
    RowTime first;
    RowTime last;
};

TEST(ReportPeriod, RowsOfEachReport) {
    // Day rows are labelled by the hour that ends them, so offset 0 runs from 01:00 to 00:00 of
    // the next day, and midnight belongs to the day before. Month rows carry day numbers, and year
    // rows carry months with day 0. With offset 27 in March, the month runs from 28 February to 27
    // March: 2 + 27 = 29 rows in 2024.
    const PeriodCase cases[] = {
        {"day offset 0", {2024, 5, 10, 10}, 0, DayPeriod, 24, {2024, 5, 10, 1}, {2024, 5, 11, 0}},
        {"day at midnight", {2024, 5, 11, 0}, 0, DayPeriod, 24, {2024, 5, 10, 1}, {2024, 5, 11, 0}},
        {"day offset 6 at 03:00",
         {2024, 5, 10, 3},
         6,
         DayPeriod,
         24,
         {2024, 5, 9, 7},
         {2024, 5, 10, 6}},
        {"day offset 23 over year end",
         {2024, 1, 1, 5},
         23,
         DayPeriod,
         24,
         {2024, 1, 1, 0},
         {2024, 1, 1, 23}},
        {"day over year end",
         {2024, 1, 1, 0},
         0,
         DayPeriod,
         24,
         {2023, 12, 31, 1},
         {2024, 1, 1, 0}},
        {"leap February", {2024, 2, 15, 0}, 0, MonthPeriod, 29, {2024, 2, 1, 0}, {2024, 2, 29, 0}},
        {"February 2023", {2023, 2, 15, 0}, 0, MonthPeriod, 28, {2023, 2, 1, 0}, {2023, 2, 28, 0}},
        {"February 1900", {1900, 2, 1, 0}, 0, MonthPeriod, 28, {1900, 2, 1, 0}, {1900, 2, 28, 0}},
        {"February 2000", {2000, 2, 1, 0}, 0, MonthPeriod, 29, {2000, 2, 1, 0}, {2000, 2, 29, 0}},
        {"month offset 27 on 10 March",
         {2024, 3, 10, 0},
         27,
         MonthPeriod,
         29,
         {2024, 2, 28, 0},
         {2024, 3, 27, 0}},
        {"month offset 27 in January",
         {2024, 1, 10, 0},
         27,
         MonthPeriod,
         31,
         {2023, 12, 28, 0},
         {2024, 1, 27, 0}},
        {"April", {2024, 4, 30, 0}, 0, MonthPeriod, 30, {2024, 4, 1, 0}, {2024, 4, 30, 0}},
        {"year offset 0", {2024, 12, 1, 0}, 0, YearPeriod, 12, {2024, 1, 0, 0}, {2024, 12, 0, 0}},
        {"year offset 3 in March",
         {2024, 3, 1, 0},
         3,
         YearPeriod,
         12,
         {2023, 4, 0, 0},
         {2024, 3, 0, 0}},
    };
    for (const PeriodCase& c : cases) {
        RowTimes rows;
        ASSERT_EQ(c.period(c.t, c.offset, rows), c.rows) << c.what;
        EXPECT_EQ(rows[0], c.first) << c.what;
        EXPECT_EQ(rows[c.rows - 1], c.last) << c.what;
        // The element right after the period is checked to be a default RowTime.
        EXPECT_EQ(rows[c.rows], RowTime{}) << c.what << ": rows after the period stay zero";
    }
}

// The fixture is a 24-row channel reading an analog input at two places; States renders the first
// six cell states as letters.
class ReportChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        channel_.source = ReportSource::Ai;
        channel_.SetPlaces(2);
    }
    std::string States() const {
        std::string states;
        for (int32_t row = 0; row < 6; ++row) {
            // The letters follow the CellState order Empty, Missing, Number, Text, since the
            // enum's values index this string.
            states += "EMNT"[static_cast<int>(channel_.rows[row].state)];
        }
        return states;
    }
    ReportChannel channel_{24};
};

TEST_F(ReportChannelTest, StoringMarksEarlierRowsMissingAndEmptiesLaterOnes) {
    // Storing at row 3 marks rows 0 to 2 missing and leaves every row after it empty.
    channel_.StoreNumber(3, MakeReportNumber(2, 500));
    EXPECT_EQ(States(), "MMMNEE");
    channel_.StoreNumber(4, MakeReportNumber(2, -100));
    channel_.StoreText(5, "ERR");
    EXPECT_EQ(States(), "MMMNNT");
    EXPECT_EQ(channel_.count, 2) << "text and missing cells stay out of the summary";
    // The summary sums 5.00 + -1.00 = 4.00 (400), and the average is 400 / 2 = 200.
    EXPECT_EQ(channel_.sum.value, 400);
    EXPECT_EQ(channel_.average.value, 200);
    EXPECT_EQ(channel_.maximum.value, 500);
    EXPECT_EQ(channel_.minimum.value, -100);

    // Storing back at row 1 drops rows 2 to 5 and their numbers from the summary. 0.7 at one place
    // becomes 70 at the channel's two places.
    channel_.StoreNumber(1, MakeReportNumber(1, 7));
    EXPECT_EQ(States(), "MNEEEE") << "a store empties every later row";
    EXPECT_EQ(channel_.rows[1].number.value, 70) << "taken with the channel's places";
    EXPECT_EQ(channel_.count, 1);
    EXPECT_EQ(channel_.sum.value, 70);

    // Row 24 is one past the end of a 24-row column.
    channel_.StoreNumber(24, MakeReportNumber(2, 1));
    EXPECT_EQ(channel_.count, 1) << "a row outside the column is ignored";
}

TEST_F(ReportChannelTest, MarkingMissingUpToARow) {
    channel_.StoreNumber(0, MakeReportNumber(2, 1));
    // Marking up to row 2 includes row 2 and leaves the stored row 0 as it is.
    channel_.MarkMissingUpTo(2);
    EXPECT_EQ(States(), "NMMEEE");
    // Clear empties every cell and zeroes the summary.
    channel_.Clear();
    EXPECT_EQ(States(), "EEEEEE");
    EXPECT_EQ(channel_.count, 0);
    EXPECT_EQ(channel_.sum.value, 0);
}

}  // namespace
}  // namespace vantrel
