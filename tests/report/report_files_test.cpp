/*
 * Tests the files a report worker writes for a day: a CSV under RPT, a JSON under RPT_JSON, and
 * Day.dat. The worker is driven through ReportRun with one simulated record per second. The
 * fixture feeds two hours of one channel, so hour rows, summary rows and empty channels can be
 * compared byte for byte in the Japanese and English outputs. Other tests check how files are
 * logged and written under a file size limit, and the quoting rules of QuoteCsvField.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "../storage/storage_fixture.h"
#include "report/report_csv.h"
#include "report_fixture.h"

namespace vantrel::test {
namespace {

// Seconds in an hour; each Feed(kHour) gives the worker an hour of records, one per second.
constexpr int64_t kHour = 3600;

// A day with two hours of one channel (12.25, then -1.5) and 15 channels without a source.
class ReportFilesTest : public ::testing::Test {
  protected:
    // Channel 0 reads AI 3 and every other channel is cleared. The comment holds a comma and
    // quotes, so CSV quoting is exercised. Starting at 00:00:01, the first Feed(kHour) covers
    // seconds up to 01:00:00 and the second up to 02:00:00.
    void Record(UiLanguage language) {
        run_ = std::make_unique<ReportRun>(language);
        RecorderSettings& settings = run_->Edit();
        ClearReportChannels(settings);
        settings.CFG_REP.CH[0].CH_TYPE = ReportSource::Ai;
        settings.CFG_REP.CH[0].CH_NO = 3;
        std::strcpy(settings.CFG_AI[3].NAME, "温度");
        std::strcpy(settings.CFG_AI[3].COMMENT, "炉,\"1\"");
        std::strcpy(settings.CFG_AI[3].UNIT, "℃");
        std::strcpy(settings.CFG_REP.COM.DAY.TITLE, "日報");
        run_->Publish();
        run_->StartAt(2024, 5, 10, 0, 0, 1);
        const double values[] = {12.25, -1.5};
        for (double value : values) {
            run_->Feed(kHour, [value](RecordData& record, SampleEntry&) { record.ai[3] = value; });
        }
    }

    ScratchDataFolder folder_;
    std::unique_ptr<ReportRun> run_;
};

// Returns count commas, the separators before count further fields. A 16-channel row with one
// value in the first column ends with 15 commas.
std::string Commas(int count) {
    return std::string(static_cast<size_t>(count), ',');
}

TEST_F(ReportFilesTest, JapaneseCsvIsShiftJisWithQuotedFields) {
    Record(UiLanguage::Japanese);
    // 日報 温度 炉 ℃ 時 合計 平均 最大 最小 in code page 932.
    const std::string title = "\x93\xfa\x95\xf1";
    const std::string name = "\x89\xb7\x93\x78";
    const std::string furnace = "\x98\x46";
    const std::string celsius = "\x81\x8e";
    const std::string hourMark = "\x8e\x9e";
    std::string expected;
    expected += title + "," + name + Commas(15) + "\r\n";
    // The comment holds a comma and quotes, so it is wrapped in quotes with each inner quote
    // doubled.
    expected += "2024/05/10,\"" + furnace + ",\"\"1\"\"\"" + Commas(15) + "\r\n";
    expected += "," + celsius + Commas(15) + "\r\n";
    // Each hour row has a label, then 16 fields: the one channel with data, followed by 15 empty
    // ones.
    expected += "1" + hourMark + ",12.25" + Commas(15) + "\r\n";
    expected += "2" + hourMark + ",-1.50" + Commas(15) + "\r\n";
    // Hours 3 to 24 have no records, so all 16 of their fields are empty.
    for (int hour = 3; hour <= 24; ++hour) {
        expected += std::to_string(hour) + hourMark + Commas(16) + "\r\n";
    }
    // The summary rows hold the sum 12.25 + -1.5 = 10.75, the average 10.75 / 2 = 5.375 shown with
    // two places as 5.37, the maximum 12.25 and the minimum -1.50.
    expected += "\x8d\x87\x8c\x76,10.75" + Commas(15) + "\r\n";
    expected += "\x95\xbd\x8b\xcf,5.37" + Commas(15) + "\r\n";
    expected += "\x8d\xc5\x91\xe5,12.25" + Commas(15) + "\r\n";
    expected += "\x8d\xc5\x8f\xac,-1.50" + Commas(15) + "\r\n";
    expected += "\r\n";
    EXPECT_EQ(folder_.Read("RPT/2024/05/RPT20240510.csv"), expected);
}

TEST_F(ReportFilesTest, EnglishCsvUsesPlainRowNumbersAndEnglishLabels) {
    Record(UiLanguage::English);
    const std::string csv = folder_.Read("RPT/2024/05/RPT20240510.csv");
    EXPECT_NE(csv.find("\r\n1,12.25" + Commas(15) + "\r\n2,-1.50" + Commas(15) + "\r\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\r\n24" + Commas(16) + "\r\nSum,10.75" + Commas(15) + "\r\nAverage,5.37" +
                       Commas(15) + "\r\nMaximum,12.25" + Commas(15) + "\r\nMinimum,-1.50" +
                       Commas(15) + "\r\n\r\n"),
              std::string::npos)
        << csv;
}

TEST_F(ReportFilesTest, JsonHoldsEveryKeyInOrder) {
    Record(UiLanguage::English);
    // The slashes of TimeTitle are escaped as \/. Chs counts all 16 channels and Count the 24 hour
    // rows.
    std::string expected =
        R"({"Title":"日報","TimeTitle":"2024\/05\/10","Chs":16,"Count":24,"Type":"Day",)"
        R"("TimeIndex":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24],)"
        R"("Channel":[{"Name":"温度","Comment":"炉,\"1\"","Unit":"℃","Data":["12.25","-1.50")";
    // After the two hour values, rows 3 to 24 hold empty strings, 22 of them.
    for (int row = 2; row < 24; ++row) {
        expected += R"(,"")";
    }
    expected += R"(],"Sum":"10.75","Average":"5.37","Max":"12.25","Min":"-1.50"})";
    // An unconfigured channel has an empty name, comment and unit, 24 empty data strings and empty
    // summaries.
    std::string none = R"({"Name":"","Comment":"","Unit":"","Data":["")";
    for (int row = 1; row < 24; ++row) {
        none += R"(,"")";
    }
    none += R"(],"Sum":"","Average":"","Max":"","Min":""})";
    for (int channel = 1; channel < 16; ++channel) {
        expected += "," + none;
    }
    expected += "]}";
    EXPECT_EQ(folder_.Read("RPT_JSON/2024/05/RPT20240510.json"), expected);
}

TEST(ReportFiles, FullDiskLogsEveryFileByNameAndTheNextHourWritesThem) {
    const std::string names[] = {"Day.dat", "RPT/2024/05/RPT20240510.csv",
                                 "RPT_JSON/2024/05/RPT20240510.json"};
    ScratchDataFolder folder;
    ReportRun run;
    RecorderSettings& settings = run.Edit();
    // All 16 channels are configured with long names, so each of the three report files grows
    // larger than the 1024-byte limit.
    for (int i = 0; i < kReportChannelCount; ++i) {
        settings.CFG_REP.CH[i].CH_TYPE = ReportSource::Ai;
        settings.CFG_REP.CH[i].CH_NO = static_cast<int16_t>(i);
        std::snprintf(settings.CFG_AI[i].NAME, sizeof settings.CFG_AI[i].NAME,
                      "a long enough channel name %02d", i);
    }
    run.Publish();
    run.StartAt(2024, 5, 10, 0, 0, 1);
    {
        // Smaller than every report file, larger than the few lines logged.
        FileSizeLimit full(1024);
        // During this hour every report write fails. Each failure logs one FILE ERROR line naming
        // the file and leaves no file, which makes three log lines.
        run.Feed(kHour);
    }
    const std::string log = folder.Read("Log.txt");
    for (const std::string& name : names) {
        EXPECT_NE(log.find(" FILE ERROR (" + name + ")\n"), std::string::npos) << name;
        EXPECT_FALSE(folder.Exists(name)) << name;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
    // The next hour runs without the limit, writes all three files in full, and adds nothing to
    // the log.
    run.Feed(kHour);
    for (const std::string& name : names) {
        EXPECT_GT(folder.Read(name).size(), 1024u) << name;
    }
    EXPECT_EQ(folder.Read("Log.txt"), log);
}

TEST(ReportCsv, QuotesOnlyFieldsThatNeedItAndDefusesFormulas) {
    // A leading =, +, -, @, tab or CR gets an apostrophe unless the whole text is a number such as
    // -12.50. Text holding a comma, quote, CR or LF is wrapped in quotes with inner quotes
    // doubled, after the apostrophe is added, as the "\r=x" case shows.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\n", "\"line\n\""},
        // What a spreadsheet would take for a formula gets an apostrophe in front.
        {"=1+2", "'=1+2"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\r=x", "\"'\r=x\""},
        {"=HYPERLINK(\"a\",\"b\")", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
        {"-", "'-"},
        {"-.5", "'-.5"},
        {"-1.", "'-1."},
        {"--------", "'--------"},
        // A number stays a number.
        {"-12.50", "-12.50"},
        {"-3", "-3"},
        {"a=b", "a=b"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(QuoteCsvField(text), field) << text;
    }
}

}  // namespace
}  // namespace vantrel::test
