/*
 * Tests trend recording end to end. TrendDriver feeds CRecordTrend one record per step, 100 ms
 * apart in these runs, and CRecordTrend::View exposes its mode, buffer, monitor values and
 * backlog. The first nine records and the nine after a settings change are skipped, the record
 * that applies a mode change empties the buffer, and records become blocks only at storing
 * instants. Finished files are written under TREND and read back with ReadStored or ReadTrdImage.
 * When writing fails, CTrendBacklog keeps whole recordings within one buffer's budget until there
 * is room.
 */
#include "trend/record_trend.h"

#include <gtest/gtest.h>

#include "../storage/storage_fixture.h"
#include "storage/storage_file.h"
#include "trend/trd_layout.h"
#include "trend/trd_reader.h"
#include "trend/trend_backlog.h"
#include "trend/trend_instants.h"
#include "trend_test_support.h"

namespace vantrel::test {
namespace {

// The mode takes effect at the next record, which only switches modes and stores nothing, as the
// block counts below show.
void SetMode(CRecordTrend& trend, RecordingMode mode) {
    CRecordTrend::View(trend).SetRecMode(mode);
}

// Formats month-day hour:minute:second.millisecond, the form in which the expected block and file
// times are written.
std::string Clock(const TickRecord& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d.%03d", t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return text;
}

// Files below TREND with their block counts and first block times, oldest first.
std::vector<std::pair<uint32_t, std::string>> Files(const ScratchDataFolder& folder) {
    std::vector<std::pair<uint32_t, std::string>> files;
    for (const std::string& path : TrendFiles(folder)) {
        const StoredFile stored = ReadStored(path);
        files.emplace_back(stored.samples, Clock(stored.first));
    }
    return files;
}

using FileList = std::vector<std::pair<uint32_t, std::string>>;

// Blocks one second apart from startMs; the first carries the events and comments.
CTrendBacklog::Blocks MakeBlocks(int64_t startMs, size_t count, size_t events, size_t comments) {
    CTrendBacklog::Blocks blocks;
    for (size_t i = 0; i < count; ++i) {
        auto block = std::make_unique<PenData>();
        block->tick = TickAt(startMs + static_cast<int64_t>(i) * 1000);
        blocks.push_back(std::move(block));
    }
    // Only the first block carries events and comments, so a recording's totals equal the
    // arguments.
    blocks.front()->events.assign(events, TrendEvent{"event", 1, kTrendKindDi, 0, {}});
    blocks.front()->comments.assign(comments, TrendEvent{"note", 2, kTrendKindComment, 0, {}});
    return blocks;
}

// A disk that refuses every trend file but leaves room for the log's few lines.
constexpr rlim_t kFullDisk = 4096;

TEST(TrendInstants, StoringInstantsFollowTheWallClock) {
    struct Case {
        RecordSpeed speed;
        int minute, second, ms;
        bool stored;
    } cases[] = {
        {RecordSpeed::Ms100, 3, 7, 300, true},
        {RecordSpeed::Ms500, 3, 7, 500, true},
        {RecordSpeed::Ms500, 3, 7, 300, false},
        {RecordSpeed::Sec1, 0, 59, 900, false},
        {RecordSpeed::Sec1, 1, 0, 100, false},
        {RecordSpeed::Sec1, 1, 0, 0, true},
        {RecordSpeed::Sec2, 1, 3, 0, false},
        {RecordSpeed::Sec2, 1, 4, 0, true},
        {RecordSpeed::Sec5, 1, 15, 0, true},
        {RecordSpeed::Sec10, 1, 15, 0, false},
        {RecordSpeed::Min1, 7, 0, 0, true},
        {RecordSpeed::Min1, 7, 1, 0, false},
        {RecordSpeed::Min2, 7, 0, 0, false},
        {RecordSpeed::Min5, 35, 0, 0, true},
        {RecordSpeed::Min10, 35, 0, 0, false},
        {RecordSpeed::Min30, 30, 0, 0, true},
        {RecordSpeed::Hour1, 30, 0, 0, false},
        {RecordSpeed::Hour1, 0, 0, 0, true},
        {static_cast<RecordSpeed>(12), 0, 0, 0, false},
    };
    // Each speed stores only when the wall clock is a whole multiple of it. So 500 ms stores at
    // .500 but not at .300, 1 s only at .000, 2 s at second 4 but not 3, 1 min at second 0 and 1 h
    // at minute 0. Speed 12 is out of range and never stores.
    for (const Case& c : cases) {
        const TickRecord tick = TickAt(MsOf(2024, 5, 1, 10, c.minute, c.second, c.ms));
        EXPECT_EQ(IsStoringInstant(c.speed, tick), c.stored)
            << SpeedName(int32_t(c.speed)) << " " << Clock(tick);
    }
    EXPECT_EQ(SpeedName(0), "100ms");
    EXPECT_EQ(SpeedName(11), "1h");
    // SpeedName covers codes 0 to 11 and gives empty text beyond them.
    EXPECT_EQ(SpeedName(12), "");
}

TEST(TrendInstants, DivisionInstantsFollowSpanHourAndWeekday) {
    RecorderSettings settings = TrendSettings();
    settings.CFG_REC.HOUR = 6;
    settings.CFG_REC.WEEK = 3;  // Wednesday; 2024-05-01 is one
    struct Case {
        FileSpan span;
        int day, hour, minute, second;
        bool divides;
    } cases[] = {
        {FileSpan::Min3, 1, 6, 0, 0, false},   {FileSpan::Min10, 1, 6, 20, 0, true},
        {FileSpan::Min10, 1, 6, 20, 1, false}, {FileSpan::Min30, 1, 6, 20, 0, false},
        {FileSpan::Hour1, 1, 7, 0, 0, true},   {FileSpan::Hour6, 1, 12, 0, 0, true},
        {FileSpan::Hour6, 1, 13, 0, 0, false}, {FileSpan::Hour12, 1, 12, 0, 0, true},
        {FileSpan::Day1, 1, 6, 0, 0, true},    {FileSpan::Day1, 1, 7, 0, 0, false},
        {FileSpan::Week1, 1, 6, 0, 0, true},   {FileSpan::Week1, 2, 6, 0, 0, false},
        {FileSpan::Month1, 1, 6, 0, 0, true},  {FileSpan::Month1, 2, 6, 0, 0, false},
    };
    // Min10 divides at 06:20:00 but not a second later, and Hour6 at 12:00 but not at 13:00. Day1
    // divides only at the configured hour 6. Week1 also needs the configured Wednesday, and Month1
    // the 1st.
    for (const Case& c : cases) {
        settings.CFG_REC.TRANS = c.span;
        const TickRecord tick = TickAt(MsOf(2024, 5, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(IsDivisionInstant(settings, tick), c.divides)
            << EnumName(c.span) << " " << Clock(tick);
    }
}

TEST(RecordTrend, FirstNineRecordsAndAConfigurationChangeAreSkipped) {
    ScratchDataFolder folder;
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
    SetMode(d.trend, RecordingMode::Start);
    // The records 00.000 to 00.800 are kept as the latest record but are not handled.
    d.Run(9);
    EXPECT_EQ(CRecordTrend::View(d.trend).LastTick().year, 0)
        << "the first nine records are not handled";
    EXPECT_EQ(CRecordTrend::View(d.trend).Latest() != nullptr, true)
        << "but the live record is kept";
    d.Run(1);  // the mode change: the buffer starts empty
    EXPECT_TRUE(CRecordTrend::View(d.trend).Buffer().Empty());
    // Records 01.000 to 01.900 each become a block at the default speed.
    d.Run(10);
    ASSERT_EQ(CRecordTrend::View(d.trend).Buffer().Size(), 10u);
    // The first block is the 01.000 record, the one right after the mode change.
    EXPECT_EQ(Clock(CRecordTrend::View(d.trend).Buffer().Block(0).tick), "05-01 12:00:01.000");

    RecorderSettings changed = d.settings;
    const uint32_t oldColor = changed.CFG_PEN[0].COLOR;
    changed.CFG_PEN[0].COLOR = 0x123456;
    // Publishing new settings turns the ten buffered blocks into a file, then skips the nine
    // records 02.000 to 02.800.
    d.Publish(changed);
    d.Run(9);
    EXPECT_TRUE(CRecordTrend::View(d.trend).Buffer().Empty());
    ASSERT_EQ(Files(folder), (FileList{{10, "05-01 12:00:01.000"}}));
    CStorage in;
    ASSERT_TRUE(in.Open(TrendFiles(folder)[0], CStorage::kRead));
    TrdStorageSource source(in);
    TrdImage image;
    ASSERT_EQ(ReadTrdImage(source, image), TrdError::None);
    EXPECT_EQ(trd::GetU32(image.penInf[0], trd::pen_inf::kPenColor), oldColor)
        << "the file is written with the settings it was recorded with";
    d.Run(1);
    ASSERT_EQ(CRecordTrend::View(d.trend).Buffer().Size(), 1u);
    // 02.900 is the first record handled under the new settings.
    EXPECT_EQ(Clock(CRecordTrend::View(d.trend).Buffer().Block(0).tick), "05-01 12:00:02.900");
}

TEST(RecordTrend, SecondRateStoresOnlyWholeSeconds) {
    ScratchDataFolder folder;
    // Started at 00:58, the skipped records and the mode change use up 58.000 to 58.900, so the
    // first whole second stored is 59.
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 58));
    d.settings.CFG_REC.SPEED = RecordSpeed::Sec1;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Start);
    d.RunUntil(MsOf(2024, 5, 1, 12, 1, 2, 500));
    CRecordTrend::View view(d.trend);
    const PenDataBuffer& buffer = view.Buffer();
    ASSERT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(Clock(buffer.Block(0).tick), "05-01 12:00:59.000");
    EXPECT_EQ(Clock(buffer.Block(1).tick), "05-01 12:01:00.000");
    EXPECT_EQ(Clock(buffer.Block(3).tick), "05-01 12:01:02.000");
    // Consecutive stored blocks get consecutive ids, even with unstored records between them.
    EXPECT_EQ(buffer.Block(1).id, buffer.Block(0).id + 1);
    EXPECT_EQ(buffer.Block(0).pens[0].org,
              static_cast<int32_t>(buffer.Block(0).tick.timeValue / 100 % 10000));
}

TEST(RecordTrend, SamplesModeFilesHoldExactlyTheSampleCount) {
    ScratchDataFolder folder;
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
    d.settings.CFG_REC.SAMPLES = 1000;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Start);
    // Ten records go to the skip and the mode change, which leaves 3500 blocks from 01.000. That
    // makes three files of 1000, each starting 100 s after the last, plus a last file of 500
    // written by OnStop.
    d.Run(10 + 3500);
    d.trend.OnStop();
    EXPECT_EQ(Files(folder), (FileList{{1000, "05-01 12:00:01.000"},
                                       {1000, "05-01 12:01:41.000"},
                                       {1000, "05-01 12:03:21.000"},
                                       {500, "05-01 12:05:01.000"}}));
}

TEST(RecordTrend, DayFilesStartAtTheDivisionHour) {
    ScratchDataFolder folder;
    TrendDriver d(MsOf(2024, 4, 30, 5, 50, 0));
    d.settings.CFG_REC.SPEED = RecordSpeed::Min1;
    d.settings.CFG_REC.MODE = DivisionMode::Time;
    d.settings.CFG_REC.TRANS = FileSpan::Day1;
    d.settings.CFG_REC.HOUR = 6;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Start);
    // A day and a quarter of hour of 100 ms records.
    d.RunUntil(MsOf(2024, 5, 1, 6, 5, 0));
    // The nine minutes 05:51 to 05:59 form the first file, cut at the 06:00 division hour. The
    // next day's 06:00 closes a file of 1440 minutes and leaves 06:00 to 06:04 buffered. This
    // day-span file sits directly in the month folder.
    EXPECT_EQ(Files(folder), (FileList{{9, "04-30 05:51:00.000"}, {1440, "04-30 06:00:00.000"}}));
    ASSERT_EQ(CRecordTrend::View(d.trend).Buffer().Size(), 5u);
    EXPECT_EQ(Clock(CRecordTrend::View(d.trend).Buffer().Block(0).tick), "05-01 06:00:00.000");
    EXPECT_EQ(TrendFiles(folder)[1], "TREND/2024/04/20240430060000000.TRD");
}

struct TriggerCase {
    TriggerMode mode;
    uint32_t pre;
    int firstHigh, lastHigh;  // blocks (seconds) with the trigger condition
    FileList files;
};

class TriggerRecording : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerRecording, FilesSpanPreTriggerAndPostBlocks) {
    const TriggerCase& c = GetParam();
    ScratchDataFolder folder;
    const int64_t start = MsOf(2024, 5, 1, 12, 0, 0);
    TrendDriver d(start);
    d.settings.CFG_REC.SPEED = RecordSpeed::Sec1;
    d.settings.CFG_REC.TRIG_MODE = c.mode;
    d.settings.CFG_REC.PRE = c.pre;
    d.settings.CFG_REC.PST = 2;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Trig);
    // The first run stores block firstHigh - 1 without the trigger condition. The run with
    // argument 1 covers blocks firstHigh to lastHigh, and the last run continues without the
    // condition up to 40 s.
    d.RunUntil(start + (c.firstHigh - 1) * 1000 + 100);
    d.RunUntil(start + c.lastHigh * 1000 + 100, 1);
    d.RunUntil(start + 40 * 1000);
    EXPECT_EQ(Files(folder), c.files);
}

// Level, pre 3, high 10 to 12: pre blocks 7 to 9, blocks 10 to 12 and post blocks 13 and 14 make
// 8. Pre 0 gives 10 to 14. High up to 30 gives 7 to 32, or 26 blocks. Edge keeps only block 10 of
// the high run, so 7 to 12 makes 6.
INSTANTIATE_TEST_SUITE_P(
    Trend, TriggerRecording,
    ::testing::Values(TriggerCase{TriggerMode::Level, 3, 10, 12, {{8, "05-01 12:00:07.000"}}},
                      TriggerCase{TriggerMode::Level, 0, 10, 12, {{5, "05-01 12:00:10.000"}}},
                      TriggerCase{TriggerMode::Level, 3, 10, 30, {{26, "05-01 12:00:07.000"}}},
                      TriggerCase{TriggerMode::Edge, 3, 10, 30, {{6, "05-01 12:00:07.000"}}}));

TEST(RecordTrend, EdgeTriggerFiresAgainOnlyAfterTheFlagFell) {
    ScratchDataFolder folder;
    const int64_t start = MsOf(2024, 5, 1, 12, 0, 0);
    TrendDriver d(start);
    d.settings.CFG_REC.SPEED = RecordSpeed::Sec1;
    d.settings.CFG_REC.TRIG_MODE = TriggerMode::Edge;
    d.settings.CFG_REC.PRE = 3;
    d.settings.CFG_REC.PST = 2;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Trig);
    d.RunUntil(start + 9100);
    d.RunUntil(start + 30100, 1);
    d.RunUntil(start + 34100);
    d.RunUntil(start + 35100, 1);
    // The flag fell at 34 s and rose again at 35 s, so the edge fires a second time.
    EXPECT_EQ(CRecordTrend::View(d.trend).TrigState(), TriggerState::Trigger);
    d.RunUntil(start + 45000);
    EXPECT_EQ(CRecordTrend::View(d.trend).TrigState(), TriggerState::Pre);
    // The second file is 32 to 34 pre, 35 as the trigger and 36 and 37 post, six blocks.
    EXPECT_EQ(Files(folder), (FileList{{6, "05-01 12:00:07.000"}, {6, "05-01 12:00:32.000"}}));
}

TEST(RecordTrend, ModeChangesWriteTheFileUnderConstruction) {
    ScratchDataFolder folder;
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
    // In Stop mode these first ten records store nothing.
    d.Run(10);
    SetMode(d.trend, RecordingMode::Start);
    d.Run(6);  // mode change, then 5 blocks
    SetMode(d.trend, RecordingMode::Stop);
    d.Run(1);
    // The Stop takes effect at 01.600 and writes the five blocks 01.100 to 01.500.
    EXPECT_EQ(Files(folder), (FileList{{5, "05-01 12:00:01.100"}}));
    d.Run(2);
    // Started again within a few records of the last file: that recording is kept too.
    SetMode(d.trend, RecordingMode::Start);
    d.Run(1);
    EXPECT_EQ(TrendFiles(folder).size(), 1u) << "an empty buffer writes nothing";
    // Blocks 02.000 to 02.200, written when the next Stop takes effect.
    d.Run(3);
    SetMode(d.trend, RecordingMode::Stop);
    d.Run(1);
    EXPECT_EQ(Files(folder), (FileList{{5, "05-01 12:00:01.100"}, {3, "05-01 12:00:02.000"}}));
}

TEST(RecordTrend, EventsGoToTheNextStoredBlock) {
    ScratchDataFolder folder;
    const int64_t start = MsOf(2024, 5, 1, 12, 0, 0);
    TrendDriver d(start);
    d.settings.CFG_REC.SPEED = RecordSpeed::Sec1;
    ComputeCheckValues(d.settings);
    SetMode(d.trend, RecordingMode::Start);
    // Events from records between storing instants wait and go into the block stored at 02.000,
    // each keeping its own record's tick.
    d.RunUntil(start + 1300);
    d.record.events = {{"AI1 high", 0xFF0000, kEventAiZone, 0}};
    d.Step();  // 01.300
    d.record.events = {{"DI2 on", 0x00FF00, kEventDiState, 1}};
    d.RunUntil(start + 2100);  // ... 02.000 stores the block
    d.record.events.clear();
    {
        CRecordTrend::View view(d.trend);
        ASSERT_EQ(view.Buffer().Size(), 2u);
        const auto& events = view.Buffer().Block(1).events;
        ASSERT_EQ(events.size(), 8u);  // 01.300 .. 02.000
        EXPECT_EQ(events[0].message, "AI1 high");
        EXPECT_EQ(Clock(events[0].tick), "05-01 12:00:01.300");
        EXPECT_EQ(events[7].message, "DI2 on");
        EXPECT_EQ(Clock(events[7].tick), "05-01 12:00:02.000");
        EXPECT_EQ(view.RecentEvents().size(), 8u);
    }
    // 600 events in one step overflow the recent list, which keeps kRecentEvents entries ending
    // with the newest.
    d.record.events.assign(600, RecordEvent{"flap", 1, kEventDiState, 0});
    d.Step();
    EXPECT_EQ(CRecordTrend::View(d.trend).RecentEvents().size(), CRecordTrend::kRecentEvents);
    EXPECT_EQ(CRecordTrend::View(d.trend).RecentEvents().back().message, "flap");
}

TEST(RecordTrend, MonitorAndFreshnessFollowEveryRecordInEveryMode) {
    // No recording mode is set, yet the monitor and freshness still follow each record.
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
    d.settings.CFG_PEN[1] = {PenSource::Di, 1, 0x111111, 1.0, 0.0};
    d.settings.CFG_PEN[2] = {PenSource::None, 0, 0x222222, 1.0, 0.0};
    d.settings.ALARM.AI[0].NUM = 3;
    d.settings.CFG_PEN[3] = {PenSource::Di, 9, 0x333333, 1.0, 0.0};  // no such DI
    ComputeCheckValues(d.settings);
    // Zone index 2 of the first AI, which has three zones, shows the third zone's colour, and DI 1
    // on shows its ON entry's colour.
    d.record.zone[0] = 2;
    d.record.di[1] = 1;
    d.Run(12);
    {
        CRecordTrend::View view(d.trend);
        const CRecordTrend::Monitor& monitor = view.MonitorValues();
        EXPECT_EQ(Clock(monitor.tick), "05-01 12:00:01.100");
        EXPECT_EQ(monitor.barColor[0], 0x00FF00u) << "zone 3's colour";
        EXPECT_EQ(monitor.pens[0].org, static_cast<int32_t>(monitor.tick.timeValue / 100 % 10000));
        EXPECT_EQ(monitor.barColor[1], 0x00FF00u) << "the ON entry's colour";
        EXPECT_EQ(monitor.pens[1].org, 1);
        EXPECT_EQ(monitor.barColor[2], 0x222222u);
        // Pens with no source, or with a DI that does not exist, show their own configured colour.
        EXPECT_EQ(monitor.barColor[3], 0x333333u);
        EXPECT_EQ(monitor.barColor[4], d.settings.CFG_PEN[4].COLOR) << "AI without zones";
    }
    EXPECT_TRUE(CRecordTrend::View(d.trend).UnitsFresh());
    // One unit reporting stale data makes the whole set not fresh after the next record.
    d.sample.fresh[17] = 0;
    d.Step();
    EXPECT_FALSE(CRecordTrend::View(d.trend).UnitsFresh());
}

TEST(RecordTrend, RecordingsMadeOnAFullDiskAreWrittenOnceThereIsRoom) {
    const std::string a = "TREND/2024/05/01/20240501120001000.TRD";
    const std::string b = "TREND/2024/05/01/20240501120003000.TRD";
    const std::string c = "TREND/2024/05/01/20240501120005000.TRD";
    enum class Room { AtNextStoringInstant, AtStop, Never };
    struct Case {
        Room room;
        FileList files;
        std::vector<std::string> logged;  // after the first failures of a and b
    } cases[] = {
        {Room::AtNextStoringInstant,
         {{20, "05-01 12:00:01.000"}, {20, "05-01 12:00:03.000"}, {6, "05-01 12:00:05.000"}},
         {"FILE OK (" + a + ")", "FILE OK (" + b + ")"}},
        {Room::AtStop,
         {{20, "05-01 12:00:01.000"}, {20, "05-01 12:00:03.000"}, {5, "05-01 12:00:05.000"}},
         {"FILE OK (" + a + ")", "FILE OK (" + b + ")"}},
        {Room::Never,
         {},
         {"FILE ERROR (" + c + ")", "FILE LOST (" + a + ", 20 blocks)",
          "FILE LOST (" + b + ", 20 blocks)", "FILE LOST (" + c + ", 5 blocks)"}},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh folder and driver, so logs and files do not mix.
        SCOPED_TRACE(static_cast<int>(k.room));
        ScratchDataFolder folder;
        TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
        d.settings.CFG_REC.SAMPLES = 20;
        ComputeCheckValues(d.settings);
        SetMode(d.trend, RecordingMode::Start);
        std::vector<std::string> logged = {"FILE ERROR (" + a + ")", "FILE ERROR (" + b + ")"};
        {
            // Trend files cannot be written inside this scope, and leaving the scope lifts the
            // limit.
            FileSizeLimit full(kFullDisk);
            // Two files of 20 blocks and 5 more blocks, every record a storing instant.
            d.Run(10 + 45);
            EXPECT_EQ(LogMessages(folder), logged) << "each failure once, not at every attempt";
            EXPECT_TRUE(TrendFiles(folder).empty());
            // Both failed recordings, 20 blocks each, are kept in the backlog, while the five
            // newest blocks stay in the buffer.
            EXPECT_EQ(CRecordTrend::View(d.trend).Files().BlockTotal(), 40u);
            if (k.room == Room::Never) {
                // Stopping with the disk still full makes c fail as well, and every kept recording
                // is then logged as lost with its block count.
                d.trend.OnStop();
            }
        }
        if (k.room == Room::AtNextStoringInstant) {
            // One more record is a storing instant that writes both kept recordings, and the
            // buffer now holds six blocks for OnStop.
            d.Step();
            EXPECT_EQ(TrendFiles(folder).size(), 2u);
        }
        if (k.room != Room::Never) {
            d.trend.OnStop();
        }
        logged.insert(logged.end(), k.logged.begin(), k.logged.end());
        EXPECT_EQ(LogMessages(folder), logged);
        EXPECT_EQ(Files(folder), k.files);
        // In every case nothing is kept after the stop.
        EXPECT_EQ(CRecordTrend::View(d.trend).Files().Recordings(), 0u);
    }
}

// Each case writes two recordings while writing fails. Two recordings of 25000 blocks, 1500 events
// and 500 comments fit together, so 50000 blocks, 3000 events and 1000 comments is the budget. One
// more of any of these drops the older recording, which is logged as lost.
TEST(TrendBacklog, KeptRecordingsStayWithinTheBudgetOfOneBuffer) {
    const std::string first = "TREND/2024/05/01/20240501120000000.TRD";
    const std::string second = "TREND/2024/05/01/20240501130000000.TRD";
    struct Case {
        size_t blocks, events, comments;  // of each of two recordings
        bool firstLost;
    } cases[] = {
        {25000, 1500, 500, false},
        {25001, 0, 0, true},
        {1, 1501, 0, true},
        {1, 0, 501, true},
    };
    const auto settings = std::make_shared<const RecorderSettings>(TrendSettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " " << c.events << " " << c.comments);
        ScratchDataFolder folder;
        CTrendBacklog files;
        std::vector<std::string> logged = {"FILE ERROR (" + first + ")",
                                           "FILE ERROR (" + second + ")"};
        {
            FileSizeLimit full(kFullDisk);
            for (const int hour : {12, 13}) {
                files.Write(settings,
                            MakeBlocks(MsOf(2024, 5, 1, hour), c.blocks, c.events, c.comments));
            }
        }
        if (c.firstLost) {
            logged.push_back("FILE LOST (" + first + ", " + std::to_string(c.blocks) + " blocks)");
        }
        EXPECT_EQ(LogMessages(folder), logged);
        EXPECT_EQ(files.Recordings(), c.firstLost ? 1u : 2u);
        // Finish writes what is kept now that the limit is lifted, logging FILE OK for each.
        files.Finish();
        if (!c.firstLost) {
            logged.push_back("FILE OK (" + first + ")");
        }
        logged.push_back("FILE OK (" + second + ")");
        EXPECT_EQ(LogMessages(folder), logged);
        EXPECT_EQ(TrendFiles(folder).size(), c.firstLost ? 1u : 2u);
        // The second recording is written in full in every case.
        EXPECT_EQ(ReadStored(second).samples, c.blocks);
    }
}

TEST(RecordTrend, AutoStartNeedsKnownSettings) {
    ScratchDataFolder folder;
    TrendDriver d(MsOf(2024, 5, 1, 12, 0, 0));
    d.settings.CFG_REC.ASTART = AutoStart::Trig;
    ComputeCheckValues(d.settings);
    // Before any record the settings are unknown, so auto start leaves the mode at Stop.
    d.trend.OnStart();
    EXPECT_EQ(CRecordTrend::View(d.trend).RecMode(), RecordingMode::Stop);
    d.Run(1);
    // After one record the settings are known, and auto start enters trigger recording.
    d.trend.OnStart();
    EXPECT_EQ(CRecordTrend::View(d.trend).RecMode(), RecordingMode::Trig);
}

}  // namespace
}  // namespace vantrel::test
