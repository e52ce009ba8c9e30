#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pipeline_fixture.h"
#include "record/record.h"
#include "report/record_report.h"
#include "report_fixture.h"
#include "sample/civil_time.h"

namespace vantrel::test {
namespace {

// An hour of 100 ms samples through the record thread: the report worker takes the whole
// seconds, and the record thread's stop writes the files.
TEST(ReportOnTheRecordThread, HourOfSamplesBecomesARowAndIsFlushedAtStop) {
    ScratchDataFolder folder;
    const auto settings = MakeSettings();
    const auto io = std::make_shared<RecordingIo>(*settings);
    CalendarTime start;
    start.year = 2024;
    start.month = 5;
    start.day = 10;
    start.hour = 10;
    const int64_t firstMs = SecondsFromCalendar(start) * 1000;
    // The first sample only initialises the record thread.
    std::vector<SampleEntry> entries(2 + 36000);
    for (size_t i = 0; i < entries.size(); ++i) {
        SampleEntry& entry = entries[i];
        const int64_t ms = firstMs + static_cast<int64_t>(i) * kTickMs;
        const CalendarTime time = CalendarFromSeconds(ms / 1000);
        entry.io = io;
        entry.settings = settings.get();
        entry.tick.year = time.year;
        entry.tick.month = time.month;
        entry.tick.day = time.day;
        entry.tick.hour = time.hour;
        entry.tick.minute = time.minute;
        entry.tick.second = time.second;
        entry.tick.millisecond = static_cast<uint16_t>(ms % 1000);
        entry.tick.timeValue = ms;
        entry.ai[0] = RawOf(42.0);
        entry.fresh.fill(1);
    }
    {
        RecordWorkerList workers;
        workers.push_back(std::make_unique<CRecordReport>(UiLanguage::English));
        CRecord record(std::move(workers));
        for (SampleEntry& entry : entries) {
            record.Enqueue(&entry);
        }
        for (int i = 0; i < 3000 && record.Queued() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(record.Queued(), 0u);
        // The last sample may still be in the workers; the stop lets it finish.
    }
    const std::string csv = folder.Read("RPT/2024/05/RPT20240510.csv");
    EXPECT_NE(csv.find("\r\n11,42.00,50.00,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n10,--------,"), std::string::npos);
    EXPECT_TRUE(folder.Exists("Day.dat"));
}

}  // namespace
}  // namespace vantrel::test
