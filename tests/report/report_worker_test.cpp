/*
 * Drives the report worker end to end through the ReportRun fixture. Settings are edited and
 * published, a start time is set, and records built by a setter callback are fed in. The tests
 * then inspect the day, month and year frames, the state files, and the CSV and JSON report files
 * in a scratch folder. A completed hour becomes a day row, a completed day a month row and a
 * completed month a year row, each labelled by the time that ends it. The cases cover offsets,
 * gaps, stale and out-of-range input with error modes, restarts that keep or drop state, and the
 * user-language switch.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "storage/user_profile.h"

namespace vantrel::test {
namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

// Returns a frame's cell by channel and row index, with no bounds check.
const ReportCell& Cell(const ReportFrame& frame, int channel, int row) {
    return frame.Channels()[channel].rows[row];
}

// Renders a cell the way the tests compare it: a number formatted at its places, a text with a
// "text:" prefix, or the words missing and empty.
std::string Shown(const ReportFrame& frame, int channel, int row) {
    const ReportCell& cell = Cell(frame, channel, row);
    switch (cell.state) {
        case CellState::Number:
            return FormatNumber(cell.number);
        case CellState::Text:
            return "text:" + cell.text;
        case CellState::Missing:
            return "missing";
        case CellState::Empty:
            break;
    }
    return "empty";
}

// Returns a setter that writes the same value into one AI of every record fed.
ValueSetter Constant(int ai, double value) {
    return [ai, value](RecordData& record, SampleEntry&) { record.ai[ai] = value; };
}

class ReportWorkerTest : public ::testing::Test {
  protected:
    // Report channel `channel` reads AI `ai` in the given daily mode; all others are None.
    void UseChannel(int channel, int ai, DailyMode mode = DailyMode::Latest) {
        ReportChannelSettings& setting = run_.Edit().CFG_REP.CH[channel];
        setting.CH_TYPE = ReportSource::Ai;
        setting.CH_NO = static_cast<uint16_t>(ai);
        setting.CH_MODE_D = mode;
    }
    // Every report channel starts cleared, so only the channels a test sets up are read.
    void SetUp() override { ClearReportChannels(run_.Edit()); }

    // Declared before run_, so it is built first and destroyed after run_.
    ScratchDataFolder folder_;
    ReportRun run_;
};

TEST_F(ReportWorkerTest, WholeDayRowsHoldTheHourEndingAtTheirLabel) {
    UseChannel(0, 0, DailyMode::Max);
    UseChannel(1, 0, DailyMode::Min);
    run_.Publish();
    // Starting at 00:00:01 and feeding a day of seconds ends at 00:00:00 on 11 May, which
    // completes the day.
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    // 1.0 exactly from 09:00:01 to 10:00:00, 0 elsewhere.
    run_.Feed(kDay, [](RecordData& record, SampleEntry& sample) {
        const TickRecord& t = sample.tick;
        const bool inside = (t.hour == 9 && (t.minute != 0 || t.second != 0)) ||
                            (t.hour == 10 && t.minute == 0 && t.second == 0);
        record.ai[0] = inside ? 1.0 : 0.0;
    });
    const ReportFrame& day = run_.Hour().Day();
    EXPECT_EQ(day.Times()[0], (RowTime{2024, 5, 10, 1}));
    EXPECT_EQ(day.Times()[23], (RowTime{2024, 5, 11, 0}));
    // Row index 9 is labelled 10:00 and covers 09:00:01 to 10:00:00. Max and Min both reading 1.00
    // there shows that 09:00:00 falls in row 8 and 10:00:00 in row 9.
    EXPECT_EQ(Shown(day, 0, 8), "0.00") << "row 9 ends at 09:00:00";
    EXPECT_EQ(Shown(day, 0, 9), "1.00");
    EXPECT_EQ(Shown(day, 1, 9), "1.00") << "row 10 holds only 09:00:01..10:00:00";
    EXPECT_EQ(Shown(day, 0, 10), "0.00");
    EXPECT_EQ(Shown(day, 0, 23), "0.00");
    // Shown row numbers are one-based, so index 23 prints as 24.
    EXPECT_EQ(day.RowIndexValue(23), 24);

    // The completed day became row 10 of the monthly report (sum of the day's rows).
    const ReportFrame& month = run_.Hour().Month();
    // May has 31 rows. 10 May is index 9, earlier days are missing and later ones are empty.
    EXPECT_EQ(month.Rows(), 31);
    EXPECT_EQ(Shown(month, 0, 9), "1.00");
    EXPECT_EQ(Shown(month, 0, 8), "missing");
    EXPECT_EQ(Shown(month, 0, 10), "empty");

    // Daily and monthly reports are written as CSV and JSON under year and month folders, next to
    // the Day.dat and Month.dat state files.
    for (const char* name :
         {"RPT/2024/05/RPT20240510.csv", "RPT_JSON/2024/05/RPT20240510.json",
          "RPT/2024/05/RPT202405.csv", "RPT_JSON/2024/05/RPT202405.json", "Day.dat", "Month.dat"}) {
        EXPECT_TRUE(folder_.Exists(name)) << name;
    }
    EXPECT_FALSE(folder_.Exists("Year.dat")) << "the year has no row yet";
}

// The publisher hears of each row as it is stored: the hours of a day, then the day's row of
// the month; no row twice.
TEST_F(ReportWorkerTest, TheRowListenerHearsEveryStoredRowOnce) {
    UseChannel(0, 0);
    run_.Publish();
    std::vector<std::string> heard;
    // The listener receives the frame and the row index, recorded here as name plus index.
    run_.Worker().SetRowListener([&heard](const ReportFrame& frame, int32_t row) {
        heard.push_back(frame.Name() + std::to_string(row));
    });
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    run_.Feed(kDay, Constant(0, 1.0));
    std::vector<std::string> expected;
    for (int row = 0; row < 24; ++row) {
        expected.push_back("Day" + std::to_string(row));
    }
    // After the 24 hour rows, the day's completion stores row 9 (10 May) of the month.
    expected.push_back("Month9");
    EXPECT_EQ(heard, expected);
}

// Feeds only the last hour of each day, which completes every day with one row.
void FeedLastHours(ReportRun& run, int year, int month, int firstDay, int days, double value) {
    for (int d = 0; d < days; ++d) {
        // Starting at 23:00:01 and feeding an hour ends exactly at midnight, which closes the day
        // with a single row.
        run.StartAt(year, month, firstDay + d, 23, 0, 1);
        run.Feed(kHour, Constant(0, value));
    }
}

TEST_F(ReportWorkerTest, LeapFebruaryCompletesTheMonthAndFillsItsYearRow) {
    UseChannel(0, 0);
    run_.Publish();
    FeedLastHours(run_, 2024, 2, 1, 29, 2.5);

    const ReportFrame& month = run_.Hour().Month();
    // February 2024 has 29 rows, and the month's sum is 29 × 250 = 7250 at two places.
    EXPECT_EQ(month.Rows(), 29);
    EXPECT_EQ(month.Times()[28], (RowTime{2024, 2, 29, 0}));
    EXPECT_EQ(Shown(month, 0, 28), "2.50");
    EXPECT_EQ(month.Channels()[0].sum.value, 29 * 250);

    const ReportFrame& year = run_.Hour().Year();
    EXPECT_EQ(year.Times()[0], (RowTime{2024, 1, 0, 0}));
    EXPECT_EQ(Shown(year, 0, 0), "missing");
    // The completed month fills the February row of the year (index 1) with 72.50; January has no
    // data and shows as missing.
    EXPECT_EQ(Shown(year, 0, 1), "72.50");
    EXPECT_EQ(Shown(year, 0, 2), "empty");

    const std::string csv = folder_.Read("RPT/2024/02/RPT202402.csv");
    size_t lines = 0;
    // Counts CRLF line ends in the CSV: 29 data rows, plus 3 lines before them and 5 after.
    for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u + 29u + 4u + 1u);
    // A data line starts with the one-based day number, so 29 February reads "29,2.50,".
    EXPECT_NE(csv.find("\r\n29,2.50,"), std::string::npos);
    EXPECT_TRUE(folder_.Exists("RPT/2024/RPT2024.csv"));
    EXPECT_TRUE(folder_.Exists("RPT_JSON/2024/RPT2024.json"));
}

TEST_F(ReportWorkerTest, YearEndClosesDecemberIntoTheYearAndStartsJanuary) {
    UseChannel(0, 0);
    run_.Publish();
    FeedLastHours(run_, 2023, 12, 1, 31, 2.5);

    const ReportFrame& year = run_.Hour().Year();
    // 31 days × 2.50 gives 77.50 for December at index 11; November before it shows as missing.
    EXPECT_EQ(Shown(year, 0, 11), "77.50");
    EXPECT_EQ(Shown(year, 0, 10), "missing");
    const std::string csv = folder_.Read("RPT/2023/RPT2023.csv");
    EXPECT_NE(csv.find("\r\n12,77.50,"), std::string::npos) << csv;
    // Missing cells print in the CSV as a run of dashes.
    EXPECT_NE(csv.find("\r\n11,--------,"), std::string::npos);

    // The gap to the last hour of 1 January lies outside December and 2023: both close, and
    // the day completed at its end starts January.
    FeedLastHours(run_, 2024, 1, 1, 1, 1.0);
    const ReportFrame& month = run_.Hour().Month();
    // After 1 January closes, the month frame starts at 1 January, while the year frame has no row
    // labels and no state file yet.
    EXPECT_EQ(month.Times()[0], (RowTime{2024, 1, 1, 0}));
    EXPECT_EQ(Shown(month, 0, 0), "1.00");
    EXPECT_EQ(year.Times()[0], RowTime{});
    EXPECT_FALSE(folder_.Exists("Year.dat"));
    EXPECT_EQ(folder_.Read("RPT/2023/RPT2023.csv"), csv) << "the closed year's file stays";
    EXPECT_TRUE(folder_.Exists("RPT/2023/12/RPT202312.csv"));
}

TEST_F(ReportWorkerTest, DayOffsetSixAtThreeStartsTheDayBefore) {
    UseChannel(0, 0);
    // A day offset of 6 makes each day run from 06:00 to 06:00.
    run_.Edit().CFG_REP.COM.DAY.OFFSET = 6;
    run_.Publish();
    // Feeding 02:00:01 to 03:00:00 fills the row labelled 03:00 of the day that began at 06:00 on
    // 9 May. Labels start at 07:00, so 03:00 is index 20.
    run_.StartAt(2024, 5, 10, 2, 0, 1);
    run_.Feed(kHour, Constant(0, 4.0));
    const ReportFrame& day = run_.Hour().Day();
    EXPECT_EQ(day.Times()[0], (RowTime{2024, 5, 9, 7}));
    EXPECT_EQ(Shown(day, 0, 20), "4.00") << "03:00 is the 21st hour after 06:00";
    EXPECT_EQ(Shown(day, 0, 19), "missing");
    // The day's files are named for the date on which the day started.
    EXPECT_TRUE(folder_.Exists("RPT/2024/05/RPT20240509.csv"));
}

TEST_F(ReportWorkerTest, MonthOffsetTwentySevenOnTenthOfMarchStartsOnTwentyEighthOfFebruary) {
    UseChannel(0, 0);
    run_.Edit().CFG_REP.COM.MON.OFFSET = 27;
    run_.Publish();
    // Feeds only the last hour of 9 March, which completes that day.
    FeedLastHours(run_, 2024, 3, 9, 1, 3.0);
    const ReportFrame& month = run_.Hour().Month();
    EXPECT_EQ(month.Times()[0], (RowTime{2024, 2, 28, 0}));
    // 28 February to 27 March 2024 is 29 days, and the month file is named for February, where the
    // month started.
    EXPECT_EQ(month.Rows(), 29);
    EXPECT_EQ(Shown(month, 0, 10), "3.00") << "28, 29 February, then 1..9 March";
    EXPECT_TRUE(folder_.Exists("RPT/2024/02/RPT202402.csv"));
}

TEST_F(ReportWorkerTest, GapRestartsTheHour) {
    UseChannel(0, 0, DailyMode::Max);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 10, 0, 1);
    // Half an hour of 9.0 and a five-second gap are followed by the remaining 3600 - 1800 - 5 =
    // 1795 seconds at 1.0, so the hour still ends at 11:00:00 on row index 10.
    run_.Feed(1800, Constant(0, 9.0));
    run_.Skip(5);
    run_.Feed(kHour - 1800 - 5, Constant(0, 1.0));
    EXPECT_EQ(Shown(run_.Hour().Day(), 0, 10), "1.00") << "the samples before the gap are dropped";
}

TEST_F(ReportWorkerTest, GapAcrossThePeriodEndClosesItWithMissingRows) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    // Five hours from 00:00:01 fill rows 0 to 4. Skipping a day lands at 05:00:00 on 11 May, so
    // the next hour fills index 5 of the new day.
    run_.Feed(5 * kHour, Constant(0, 6.0));
    run_.Skip(kDay);
    run_.Feed(kHour, Constant(0, 7.0));

    // The closed day's CSV keeps row 5 and shows every later row, through 24, as missing.
    const std::string closed = folder_.Read("RPT/2024/05/RPT20240510.csv");
    EXPECT_NE(closed.find("\r\n5,6.00,"), std::string::npos) << closed;
    EXPECT_NE(closed.find("\r\n6,--------,"), std::string::npos);
    EXPECT_NE(closed.find("\r\n24,--------,"), std::string::npos);

    const ReportFrame& day = run_.Hour().Day();
    EXPECT_EQ(day.Times()[0], (RowTime{2024, 5, 11, 1}));
    EXPECT_EQ(Shown(day, 0, 5), "7.00");
    EXPECT_EQ(Shown(day, 0, 4), "missing");
}

TEST_F(ReportWorkerTest, StaleInputForAWholeHourShowsTheFixedText) {
    // Channel 0 averages and shows a fixed text for a failed hour. Channel 1 takes the latest
    // value and repeats the previous hour.
    UseChannel(0, 0, DailyMode::Average);
    ReportChannelSettings& fixChar = run_.Edit().CFG_REP.CH[0];
    fixChar.ERROR_MODE = ErrorMode::FixChar;
    // A text the user typed, which a spreadsheet would run as a formula but for the apostrophe
    // the CSV puts in front of it.
    std::strcpy(fixChar.FIXCHAR, "=ERR");
    UseChannel(1, 0, DailyMode::Latest);
    run_.Edit().CFG_REP.CH[1].ERROR_MODE = ErrorMode::PrevValue;
    run_.Publish();

    run_.StartAt(2024, 5, 10, 0, 0, 1);
    const double values[] = {5.0, 7.0, 3.0};
    for (int hour = 0; hour < 3; ++hour) {
        // Every sample of hour 1 is flagged as not fresh, so both channels fall back to their
        // error modes for row 1.
        run_.Feed(kHour, [&, hour](RecordData& record, SampleEntry& sample) {
            record.ai[0] = values[hour];
            sample.fresh[0] = hour == 1 ? 0 : 1;
        });
    }
    const ReportFrame& day = run_.Hour().Day();
    EXPECT_EQ(Shown(day, 0, 1), "text:=ERR");
    EXPECT_EQ(Shown(day, 1, 1), "5.00") << "PrevValue repeats the last accepted hour";
    const ReportChannel& channel = day.Channels()[0];
    // Channel 0's summary counts only hours 0 and 2: 5.00 + 3.00 = 800, average 400.
    EXPECT_EQ(channel.count, 2) << "the text stays out of the summary";
    EXPECT_EQ(channel.sum.value, 800);
    EXPECT_EQ(channel.average.value, 400);
    const std::string csv = folder_.Read("RPT/2024/05/RPT20240510.csv");
    // The CSV prefixes the text with an apostrophe. The JSON carries it unchanged, with empty
    // strings for rows not yet filled.
    EXPECT_NE(csv.find("\r\n2,'=ERR,5.00,"), std::string::npos) << csv;
    EXPECT_NE(folder_.Read("RPT_JSON/2024/05/RPT20240510.json")
                  .find(R"("Data":["5.00","=ERR","3.00","")"),
              std::string::npos);
}

TEST_F(ReportWorkerTest, DataRangeCheckAndErrorModes) {
    // All three channels check a band of 0 to 10 with a fixed value of 99.5. Channel 0 uses
    // FixValue, channel 1 PrevValue, and channel 2 keeps its cleared error mode.
    for (int channel = 0; channel < 3; ++channel) {
        UseChannel(channel, channel);
        ReportChannelSettings& setting = run_.Edit().CFG_REP.CH[channel];
        setting.BAND_MODE = OnOff::Enable;
        setting.LOWER = 0.0;
        setting.UPPER = 10.0;
        setting.FIXVALUE = 99.5;
    }
    run_.Edit().CFG_REP.CH[0].ERROR_MODE = ErrorMode::FixValue;
    run_.Edit().CFG_REP.CH[1].ERROR_MODE = ErrorMode::PrevValue;
    run_.Publish();

    struct Hour {
        double ai0, ai1, ai2;
    };
    const Hour hours[] = {{12.0, 12.0, 10.0}, {5.0, 4.0, 0.0}, {-1.0, -1.0, -0.01}};
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    for (const Hour& h : hours) {
        run_.Feed(kHour, [&h](RecordData& record, SampleEntry&) {
            record.ai[0] = h.ai0;
            record.ai[1] = h.ai1;
            record.ai[2] = h.ai2;
        });
    }
    const ReportFrame& day = run_.Hour().Day();
    // Each inner array is one channel across the three hours. Channel 0 replaces 12 and -1 with
    // 99.50. Channel 1, with no accepted hour before the 12, shows 0.00 there and then repeats
    // 4.00 for -1. Channel 2 shows 10.00 and 0.00 at the band's ends and 0.00 for -0.01.
    const char* expected[3][3] = {
        {"99.50", "5.00", "99.50"}, {"0.00", "4.00", "4.00"}, {"10.00", "0.00", "0.00"}};
    for (int channel = 0; channel < 3; ++channel) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(Shown(day, channel, row), expected[channel][row]) << channel << "/" << row;
        }
    }
}

TEST_F(ReportWorkerTest, OnlyWholeSecondsAreTaken) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    // Feeds one whole second, then sends the same record again marked 100 ms past it; the second
    // record must not be counted.
    run_.Feed(1);
    run_.Sample().tick.millisecond = 100;
    run_.Worker().OnRecord(run_.Record());
    EXPECT_EQ(run_.Hour().Samples()[0].count, 1);
}

TEST_F(ReportWorkerTest, RestartWithinTheHourKeepsTheRows) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    // Three and a half hours fill rows 0 to 2 before the stop; the restart resumes within hour 3
    // from the saved state.
    run_.Feed(3 * kHour + 1800, Constant(0, 8.0));
    run_.Stop();
    run_.Restart();
    run_.Feed(1800, Constant(0, 2.0));
    const ReportFrame& day = run_.Hour().Day();
    EXPECT_EQ(Shown(day, 0, 0), "8.00");
    EXPECT_EQ(Shown(day, 0, 2), "8.00");
    EXPECT_EQ(Shown(day, 0, 3), "2.00");
    // Four numbers: the three hours before the stop and the one completed after it.
    EXPECT_EQ(day.Channels()[0].count, 4);
}

TEST_F(ReportWorkerTest, RestartAfterAReportSettingsChangeRemovesTheState) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    run_.Feed(2 * kHour, Constant(0, 8.0));
    run_.Stop();
    ASSERT_TRUE(folder_.Exists("Day.dat"));

    // Changing a report setting while stopped makes the restart discard Day.dat and start an empty
    // day, while report files already written remain.
    run_.Edit().CFG_REP.CH[0].CH_MODE_D = DailyMode::Max;
    run_.Publish();
    run_.Restart();
    run_.Feed(1);
    EXPECT_FALSE(folder_.Exists("Day.dat"));
    EXPECT_EQ(run_.Hour().Day().Channels()[0].count, 0);
    EXPECT_TRUE(folder_.Exists("RPT/2024/05/RPT20240510.csv")) << "written files stay";
}

TEST_F(ReportWorkerTest, SettingsChangeInThePeriodSplitsTheFiles) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    run_.Feed(2 * kHour, Constant(0, 8.0));
    // Publishing a change mid-day moves the day's files written so far aside under an _X suffix.
    // The new file marks the two earlier hours as missing.
    run_.Edit().CFG_REP.CH[0].CH_MODE_D = DailyMode::Max;
    run_.Publish();
    run_.Feed(kHour, Constant(0, 3.0));

    const std::string before = folder_.Read("RPT_JSON/2024/05/RPT20240510_X.json");
    EXPECT_NE(before.find(R"("Data":["8.00","8.00","")"), std::string::npos) << before;
    const std::string after = folder_.Read("RPT_JSON/2024/05/RPT20240510.json");
    EXPECT_NE(after.find(R"("Data":["--------","--------","3.00","")"), std::string::npos) << after;
}

TEST_F(ReportWorkerTest, DamagedStateFileIsRemovedAndIgnored) {
    UseChannel(0, 0);
    run_.Publish();
    run_.StartAt(2024, 5, 10, 0, 0, 1);
    run_.Feed(2 * kHour, Constant(0, 8.0));
    run_.Stop();
    std::string image = folder_.Read("Day.dat");
    // The state file has a fixed size, and flipping one bit inside it must make the restart reject
    // it.
    ASSERT_EQ(image.size(), 149656u);
    image[1000] ^= 1;
    FILE* file = std::fopen((folder_.Path() + "Day.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);

    // A restart plus one second gives the worker a record on which to load and check the state
    // file.
    run_.Restart();
    run_.Feed(1);
    EXPECT_FALSE(folder_.Exists("Day.dat"));
    EXPECT_EQ(run_.Hour().Day().Channels()[0].count, 0);
}

// The user language is shared by the whole process, so the test sets Japanese back at its end.
TEST(UserLanguage, TheReportWorkerFollowsASwitchWhileItRuns) {
    ScratchDataFolder folder;
    SampleEntry sample{};
    RecordData record{};
    record.sample = &sample;
    SetUserLanguage(UiLanguage::Japanese);
    // Built without a language, the worker follows SetUserLanguage at its next record; built with
    // one, it keeps that language.
    CRecordReport following;
    CRecordReport fixed(UiLanguage::Japanese);
    SetUserLanguage(UiLanguage::English);
    // One all-zero record is enough for each worker to pick up the current language.
    following.OnRecord(record);
    fixed.OnRecord(record);
    EXPECT_EQ(following.Hour().Day().Language(), UiLanguage::English);
    EXPECT_EQ(following.Hour().Year().Language(), UiLanguage::English);
    EXPECT_EQ(fixed.Hour().Day().Language(), UiLanguage::Japanese);
    SetUserLanguage(UiLanguage::Japanese);
}

}  // namespace
}  // namespace vantrel::test
