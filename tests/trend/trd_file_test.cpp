/*
 * Tests for the TRD trend file: the names and folders derived from a tick, the byte layout that
 * CTrdWrite::WriteBlocks produces, the JSON that ReadAsJson makes from files built by TrdFixture,
 * the error message for each kind of damaged file, and how AddCommentToFile rewrites a file. Files
 * are written into a ScratchDataFolder and read back as raw bytes, so each offset below is checked
 * against the layout by hand. Each TraceCapture collects the trace lines printed while it lives.
 * The kill test forks a writer and checks that every file it finished is complete.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../storage/storage_fixture.h"
#include "storage/trace.h"
#include "trd_fixture.h"
#include "trend/pen_data_buffer.h"
#include "trend/trd_write.h"
#include "trend_test_support.h"

namespace vantrel::test {
namespace {

// Output buffer for ReadAsJson, 32 MiB, large enough for every JSON these tests expect to succeed.
constexpr int32_t kCapacity = 32 * 1024 * 1024;
// Its date and the S suffix match the stamp TrdFixture writes into every record, 2024-05-01
// 00:00:00.000 in standard time.
const std::string kFile = "TREND/2024/05/01/20240501000000000S.TRD";

// Reads a little-endian word; the top byte is widened to uint32_t before the shift by 24, because
// the promoted int would overflow for bytes of 0x80 and above.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Reinterprets the four bytes at the offset as a float, as the OI values are stored.
float F32At(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t bits = Le32(b, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// One AI pen, one OI pen and one DI pen, three trend records, one event and two comments.
TrdFixture ThreePens() {
    // Pen channel numbers are stored 1-based, so the OI pen is channel 3 in JSON; the three
    // records carry seconds 0, 1 and 2.
    TrdFixture f;
    f.pens = {{0, 1, 1, "AI1", 0xFF0000}, {3, 5, 4, "OI4", 0x00FF00}, {7, 2, 2, "DI2", 0x0000FF}};
    float oi = 12.3456f;
    uint32_t oiBits;
    std::memcpy(&oiBits, &oi, 4);
    // -300 is stored as its two's-complement bit pattern and must print as a signed integer.
    f.lines = {{0, {2500, oiBits, 1}},
               {1, {static_cast<uint32_t>(-300), oiBits, 0}},
               {2, {10500, oiBits, 1}}};
    f.events = {{"door open", 1, 0x00FF00}};
    // The second comment is empty and is expected to be skipped by the reader.
    f.comments = {{"first", 0, 0x123456}, {"", 2, 0}};
    return f;
}

class TrdFileTest : public ::testing::Test {
  protected:
    // Gives "<-1>" when the reader fails, so a failure can be compared like any text.
    std::string Json(const std::string& path) {
        const int32_t length = CTrdWrite().ReadAsJson(path, buffer_.data(), kCapacity);
        return length < 0 ? "<-1>" : std::string(buffer_.data(), static_cast<size_t>(length));
    }
    // Always writes to kFile, replacing the bytes of any earlier case.
    void Put(const TrdFixture& fixture) { WriteBytes(folder_, kFile, fixture.Build()); }

    ScratchDataFolder folder_;
    std::vector<char> buffer_ = std::vector<char>(kCapacity);
};

// The file name depends only on the tick and its zone (S, D or no letter), while the day folder
// level depends on the speed: it is "05" for Sec1, Sec5 and Ms100 and empty for Min1 and Sec10.
TEST(TrdNames, NameLetterAndFolderLevelsFollowTickAndSpeed) {
    TickRecord tick = TickAt(MsOf(2024, 3, 5, 7, 8, 9, 400));
    struct Case {
        ZoneState zone;
        RecordSpeed speed;
        std::string name;
        std::string day;
    } cases[] = {
        {ZoneState::Standard, RecordSpeed::Sec1, "20240305070809400S.TRD", "05"},
        {ZoneState::Daylight, RecordSpeed::Sec5, "20240305070809400D.TRD", "05"},
        {ZoneState::Unknown, RecordSpeed::Min1, "20240305070809400.TRD", ""},
        {ZoneState::Standard, RecordSpeed::Sec10, "20240305070809400S.TRD", ""},
        {ZoneState::Standard, RecordSpeed::Ms100, "20240305070809400S.TRD", "05"},
    };
    for (const Case& c : cases) {
        tick.zoneState = c.zone;
        EXPECT_EQ(TrdFileName(tick), c.name);
        const TrdFolderLevels levels = TrdFolder(c.speed, tick);
        EXPECT_EQ(levels.year, "2024");
        EXPECT_EQ(levels.month, "03");
        EXPECT_EQ(levels.day, c.day) << static_cast<int>(c.speed);
    }
}

// Every offset below follows from the record sizes: 48 bytes of file head, 6100 of TRD_HEAD, 232
// per pen, 4 per PEN_INF2 entry, 16 for a time stamp plus 4 per pen in each trend record, 232 per
// event and 124 per comment.
TEST_F(TrdFileTest, WriterLaysOutThreePensByteByByte) {
    RecorderSettings settings = TrendSettings();
    for (PenSettings& pen : settings.CFG_PEN) {
        pen.CH_TYPE = PenSource::None;
    }
    // Configured channels are 0-based; the file stores them 1-based, so AI 2, OI 0 and DI 1 become
    // 3, 1 and 2 below.
    settings.CFG_PEN[0] = {PenSource::Ai, 2, 0xFF0000, 150.0, -10.0};
    settings.CFG_PEN[3] = {PenSource::Oi, 0, 0x00FF00, 50.0, 0.0};
    settings.CFG_PEN[7] = {PenSource::Di, 1, 0x0000FF, 1.0, 0.0};
    settings.CFG_REC.SPEED = RecordSpeed::Sec1;
    // 48 characters fill the 49-byte name field except for its closing zero.
    std::snprintf(settings.CFG_AI[2].NAME, sizeof settings.CFG_AI[2].NAME, "%s",
                  std::string(48, 'n').c_str());
    settings.CFG_AI[2].SPAN = 250.0;

    std::deque<std::unique_ptr<PenData>> blocks;
    for (int i = 0; i < 2; ++i) {
        auto block = std::make_unique<PenData>();
        block->tick = TickAt(MsOf(2024, 3, 5, 7, 8, 9 + i, 400));
        block->tick.zoneState = ZoneState::Standard;
        block->pens[0] = {4321, 99.5};
        block->pens[3] = {0, 1.5};
        block->pens[7] = {1, 1.0};
        blocks.push_back(std::move(block));
    }
    blocks[1]->events.push_back({"OI high", 0xFFA500, kTrendKindOi, 0, blocks[1]->tick});
    blocks[1]->comments.push_back({"note", 0x010203, kTrendKindComment, 0, blocks[1]->tick});
    ASSERT_TRUE(CTrdWrite().WriteBlocks(settings, blocks));

    // The name and folder come from the first block's tick, 07:08:09.400 on 2024-03-05 in standard
    // time.
    const auto b = ReadBytes(folder_, "TREND/2024/03/05/20240305070809400S.TRD");
    const size_t pens = 48 + 6100;
    const size_t lines = pens + 3 * 232 + 3 * 4;
    const size_t events = lines + 2 * 28;
    // Two trend records, one event and one comment.
    ASSERT_EQ(b.size(), events + 232 + 124);
    // The signature 0xAAAA5555 written low byte first.
    EXPECT_EQ((std::vector<uint8_t>{b[0], b[1], b[2], b[3]}),
              (std::vector<uint8_t>{0x55, 0x55, 0xAA, 0xAA}));
    // File head: version, TRD_HEAD size, pen record size, trend data size 0, and at offset 16 the
    // PEN_INF2 entry size.
    EXPECT_EQ(Le16(b, 4), 20000);
    EXPECT_EQ(Le16(b, 6), 6100);
    EXPECT_EQ(Le16(b, 8), 232);
    EXPECT_EQ(Le16(b, 10), 0);
    EXPECT_EQ(Le16(b, 16), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[48])), "Vantrel");
    // TRD_HEAD: three 97-byte names and one byte put pen_num at 292, then sample, event and
    // comment counts at 296, 300 and 304 and the speed code at 308.
    EXPECT_EQ(Le16(b, 48 + 292), 3);
    EXPECT_EQ(Le32(b, 48 + 296), 2u);
    EXPECT_EQ(Le32(b, 48 + 300), 1u);
    EXPECT_EQ(Le32(b, 48 + 304), 1u);
    EXPECT_EQ(Le16(b, 48 + 308), 2);  // 1s
    const int16_t index[] = {0, 3, 7};
    const int16_t type[] = {1, 5, 2};
    const int16_t chNo[] = {3, 1, 2};
    for (int p = 0; p < 3; ++p) {
        const size_t at = pens + 232 * p;
        EXPECT_EQ(Le16(b, at), index[p]);
        EXPECT_EQ(Le16(b, at + 2), type[p]);
        EXPECT_EQ(Le16(b, at + 4), chNo[p]);
        // Each pen's colour lies at 200 and the line thickness at 204 within its 232-byte record.
        EXPECT_EQ(Le16(b, at + 204), 1);  // thick
    }
    // 48 bytes of name, then the zero that ends the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[pens + 8])), std::string(48, 'n'));
    EXPECT_EQ(Le32(b, pens + 200), 0xFF0000u);
    // The DI pen, the third record, has on and off names at 106 and 131, after the two 49-byte
    // name and comment fields.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[pens + 2 * 232 + 106])), "ON");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[pens + 2 * 232 + 131])), "OFF");
    // TREND_DATA: time stamp, then AI org, OI float, DI state.
    EXPECT_EQ(Le16(b, lines), 2024);
    EXPECT_EQ(Le16(b, lines + 10), 9);
    EXPECT_EQ(Le16(b, lines + 12), 400);
    // Byte 15 of the stamp is 1 for the Standard zone.
    EXPECT_EQ(b[lines + 15], 1);
    // Then the values: the AI pen's raw 4321, the OI pen's float and the DI state.
    EXPECT_EQ(Le32(b, lines + 16), 4321u);
    EXPECT_FLOAT_EQ(F32At(b, lines + 20), 1.5f);
    EXPECT_EQ(Le32(b, lines + 24), 1u);
    // The second record starts 28 bytes later with second 10.
    EXPECT_EQ(Le16(b, lines + 28 + 10), 10);
    // The OI event: type 3, its channel's name, position 1.
    EXPECT_EQ(Le16(b, events), 0xEEEE);
    // After the 2-byte code and 16-byte stamp: the type, then at 22 the 49-byte channel name and
    // at 120 the message; the position at 224 is record 1, the second block.
    EXPECT_EQ(Le16(b, events + 18), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[events + 22])), "OI1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[events + 120])), "OI high");
    EXPECT_EQ(Le32(b, events + 224), 1u);
    // The comment follows its 232-byte event: text at 18, colour at 116, position at 120.
    const size_t comment = events + 232;
    EXPECT_EQ(Le16(b, comment), 0xCCCC);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[comment + 18])), "note");
    EXPECT_EQ(Le32(b, comment + 116), 0x010203u);
    EXPECT_EQ(Le32(b, comment + 120), 1u);
    EXPECT_TRUE(TrendFiles(folder_).size() == 1) << "no temporary file is left beside it";
}

TEST_F(TrdFileTest, ReadsHandBuiltFileAsJson) {
    Put(ThreePens());
    const std::string json = Json(kFile);
    // The first 185 characters cover the file head; -1431677611 is 0xAAAA5555 read as a signed
    // 32-bit value.
    EXPECT_EQ(json.substr(0, 185),
              "{\"TRD_FILE_HEAD\":{\"signature\":-1431677611,\"file_ver\":20000,\"sz_head\":6100,"
              "\"sz_pen_inf\":232,\"sz_pen_inf2\":4,\"sz_trend_data\":0,\"sz_event_data\":232,"
              "\"sz_comment_data\":124},\"TRD_HEAD\":{\"name");
    // comment_num is 1 although the head counts two comments, because the empty one is dropped.
    EXPECT_NE(json.find("\"TRD_HEAD\":{\"name1\":\"Kalvex test\",\"name2\":\"second\",\"name3\":"
                        "\"\",\"pen_num\":3,\"sample_num\":3,\"event_num\":1,\"comment_num\":1,"
                        "\"speed\":2}"),
              std::string::npos)
        << json;
    // The OI pen: ch_no 3 from the stored 4, and 12.3456 rounds to 12.346 at three decimals.
    EXPECT_NE(json.find("{\"pen_num\":3,\"type\":5,\"ch_no\":3,\"data_type\":0,\"ch_name\":"
                        "\"OI4\",\"ch_comment\":\"comment\",\"on_name\":\"\",\"off_name\":\"\","
                        "\"scale_100\":0.000,\"scale_0\":0.000,\"scale\":0.000,\"point\":2,"
                        "\"disp_scale_100\":100.000,\"disp_scale_0\":0.000,\"pen_color\":"
                        "\"#00ff00\",\"thick\":1,\"unit\":\"degC\"}"),
              std::string::npos)
        << json;
    // exp follows the fixture's 1-based pen order.
    EXPECT_NE(json.find("\"TRD_PEN_INF2\":[{\"exp\":1,\"log\":0},{\"exp\":2,\"log\":0},"
                        "{\"exp\":3,\"log\":0}]"),
              std::string::npos);
    // AI and DI values print as integers, OI values as floats with three decimals.
    EXPECT_NE(json.find("\"TREND_DATA\":[{\"Time\":[2024,5,1,0,0,0,0],\"Data\":[2500,12.346,1]},"
                        "{\"Time\":[2024,5,1,0,0,1,0],\"Data\":[-300,12.346,0]},"),
              std::string::npos)
        << json;
    // -4370 and -13108 below are the codes 0xEEEE and 0xCCCC read as signed 16-bit values.
    EXPECT_NE(json.find("\"EVENT_DATA\":[{\"code\":-4370,\"time\":[2024,5,1,0,0,1,0],\"type\":1,"
                        "\"ch_no\":0,\"ch_name\":\"DI1\",\"ch_comment\":\"door\",\"message\":"
                        "\"door open\",\"color\":\"#00ff00\",\"pos\":1,\"event_no\":0}]"),
              std::string::npos)
        << json;
    // The empty comment stays in the file but is neither counted nor listed.
    EXPECT_NE(json.find("\"COMMENT_DATA\":[{\"code\":-13108,\"time\":[2024,5,1,0,0,0,0],"
                        "\"comment\":\"first\",\"color\":\"#123456\",\"pos\":0}]}"),
              std::string::npos)
        << json;
}

// One pen, no trend records, no events and one empty comment: TREND_DATA is an empty array while
// EVENT_DATA and COMMENT_DATA are left out, and the head's comment count drops to 0.
TEST_F(TrdFileTest, EmptyFileSectionsAreLeftOutOrEmpty) {
    TrdFixture f;
    f.pens = {{0, 1, 1, "AI1", 0}};
    f.comments = {{"", 0, 0}};
    Put(f);
    const std::string json = Json(kFile);
    EXPECT_NE(json.find("\"TREND_DATA\":[]"), std::string::npos) << json;
    EXPECT_EQ(json.find("EVENT_DATA"), std::string::npos);
    EXPECT_EQ(json.find("COMMENT_DATA"), std::string::npos);
    EXPECT_NE(json.find("\"comment_num\":0"), std::string::npos);
}

TEST_F(TrdFileTest, EveryBrokenFileGivesItsMessage) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Builds the fixture and keeps only its first keep bytes.
    auto cut = [](TrdFixture f, size_t keep) {
        auto b = f.Build();
        b.resize(keep);
        return b;
    };
    // Builds ThreePens after one change to its head or counts.
    auto with = [](auto change) {
        TrdFixture f = ThreePens();
        change(f);
        return f.Build();
    };
    const size_t penStart = 48 + 6100;
    // Trend records begin after three 232-byte pens and three 4-byte PEN_INF2 entries.
    const size_t lineStart = penStart + 3 * 236;
    std::vector<Case> cases = {
        {"short head", cut(ThreePens(), 40), "ERROR : FileHeader\n"},
        {"signature", with([](TrdFixture& f) { f.signature = 0x5555AAAA; }), "ERROR : Signature\n"},
        {"head", cut(ThreePens(), 3000), "ERROR : Head\n"},
        {"pens", with([](TrdFixture& f) { f.penNum = 17; }), "ERROR : Pens\n"},
        {"negative pens", with([](TrdFixture& f) { f.penNum = 0xFFFF; }), "ERROR : Pens\n"},
        {"samples", with([](TrdFixture& f) { f.sampleNum = 60001; }), "ERROR : Samples\n"},
        {"events", with([](TrdFixture& f) { f.eventNum = 5001; }), "ERROR : Events\n"},
        {"comments", with([](TrdFixture& f) { f.commentNum = 5001; }), "ERROR : Comments\n"},
        {"pen info", cut(ThreePens(), penStart + 300), "ERROR : PenInfo\n"},
        {"pen info 2", cut(ThreePens(), penStart + 3 * 232 + 6), "ERROR : PenInfo2\n"},
        {"line", cut(ThreePens(), lineStart + 70), "ERROR : Line\n"},
        {"event", cut(ThreePens(), lineStart + 84 + 100), "ERROR : Event\n"},
        {"comment", cut(ThreePens(), lineStart + 84 + 232 + 200), "ERROR : Comment\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(folder_, kFile, c.bytes);
        TraceCapture trace;
        EXPECT_EQ(Json(kFile), "<-1>") << c.name;
        EXPECT_EQ(trace.Lines(), std::vector<std::string>{c.message}) << c.name;
    }
    TraceCapture trace;
    EXPECT_EQ(Json("TREND/missing.TRD"), "<-1>");
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ERROR : Open\n"});
}

// 60000 trend records is the largest count read; one more gives Samples.
TEST_F(TrdFileTest, SixtyThousandRecordsAreReadOneMoreIsRefused) {
    TrdFixture f;
    f.pens = {{0, 1, 1, "AI1", 0}};
    f.lines.assign(60000, FixtureLine{5, {7}});
    Put(f);
    const std::string json = Json(kFile);
    ASSERT_NE(json, "<-1>");
    EXPECT_NE(json.find("\"sample_num\":60000"), std::string::npos);
    f.lines.push_back(FixtureLine{5, {7}});
    Put(f);
    TraceCapture trace;
    EXPECT_EQ(Json(kFile), "<-1>");
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ERROR : Samples\n"});
}

// Sizes larger than the defined ones are read by skipping the extra bytes, and a rewrite by
// AddCommentToFile stores 6100 and 232 again.
TEST_F(TrdFileTest, OversizedRecordsAreCutToTheDefinedSizes) {
    TrdFixture f = ThreePens();
    f.szHead = 6200;
    f.szPenInf = 240;
    f.szPenInf2 = 8;
    Put(f);
    EXPECT_NE(Json(kFile).find("\"TREND_DATA\":[{\"Time\":[2024,5,1,0,0,0,0],\"Data\":[2500,"),
              std::string::npos);
    ASSERT_TRUE(CTrdWrite().AddCommentToFile(kFile, 0, 0, "cut"));
    const auto b = ReadBytes(folder_, kFile);
    EXPECT_EQ(Le16(b, 6), 6100);
    EXPECT_EQ(Le16(b, 8), 232);
    // Three 4-byte PEN_INF2 entries, three records, one event and now three comments.
    EXPECT_EQ(b.size(), 48 + 6100 + 3 * 236 + 3 * 28 + 232 + 3 * 124);
}

// Version 19999 carries no PEN_INF2 section, so every exp reads as 0; adding a comment rewrites
// the file as version 20000 with that section added.
TEST_F(TrdFileTest, OldVersionComesBackAsCurrentAfterAComment) {
    TrdFixture f = ThreePens();
    f.version = 19999;
    Put(f);
    EXPECT_NE(Json(kFile).find("\"TRD_PEN_INF2\":[{\"exp\":0,\"log\":0},{\"exp\":0,\"log\":0},"
                               "{\"exp\":0,\"log\":0}]"),
              std::string::npos);
    const size_t before = ReadBytes(folder_, kFile).size();
    ASSERT_TRUE(CTrdWrite().AddCommentToFile(kFile, 2, 0xABCDEF, "later"));
    const auto b = ReadBytes(folder_, kFile);
    EXPECT_EQ(Le16(b, 4), 20000);
    // 12 bytes of PEN_INF2 for three pens plus one 124-byte comment.
    EXPECT_EQ(b.size(), before + 3 * 4 + 124);
    const std::string json = Json(kFile);
    EXPECT_NE(json.find("\"file_ver\":20000"), std::string::npos);
    EXPECT_NE(json.find("\"comment\":\"later\",\"color\":\"#abcdef\",\"pos\":2}"),
              std::string::npos)
        << json;
    // The new comment takes its time from its trend record.
    EXPECT_NE(json.find("\"time\":[2024,5,1,0,0,2,0],\"comment\":\"later\""), std::string::npos);
}

// Bytes after the comments, here 12 including a zero, are moved behind the new comment and kept as
// they were.
TEST_F(TrdFileTest, ViewerBytesAfterTheCommentsSurviveAComment) {
    TrdFixture f = ThreePens();
    // The length is given so that the embedded zero and the byte after it are kept.
    f.workArea = std::string("KALVEX\0work\xff", 12);
    Put(f);
    const auto before = ReadBytes(folder_, kFile);
    ASSERT_TRUE(CTrdWrite().AddCommentToFile(kFile, 1, 7, "mid"));
    const auto after = ReadBytes(folder_, kFile);
    ASSERT_EQ(after.size(), before.size() + 124);
    // Everything before the old end of the comments is unchanged but the comment count.
    const size_t commentsEnd = before.size() - f.workArea.size();
    EXPECT_EQ(Le32(after, 48 + 304), 3u);
    // The comparison starts after the comment count, the only field that changed.
    EXPECT_TRUE(std::equal(after.begin() + 48 + 308, after.begin() + commentsEnd,
                           before.begin() + 48 + 308));
    EXPECT_EQ(Le16(after, commentsEnd), 0xCCCC);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[commentsEnd + 18])), "mid");
    EXPECT_EQ(std::string(after.end() - 12, after.end()), f.workArea);
}

// Each refusal leaves the file's bytes as they were and gives exactly one trace line; only a
// failed rewrite is logged in Log.txt.
TEST_F(TrdFileTest, RefusedCommentsLeaveTheFileUnchanged) {
    Put(ThreePens());
    const auto before = ReadBytes(folder_, kFile);
    // A refused request is the client's matter; a file that cannot be rewritten is logged.
    struct Case {
        int32_t pos;
        rlim_t fileSizeLimit;
        std::string message;  // "" where it depends on where the disk ran full
        std::string logged;
    } cases[] = {
        {3, RLIM_INFINITY, "ERROR : pos\n", ""},
        {-1, RLIM_INFINITY, "ERROR : pos\n", ""},
        {0, 4096, "", " FILE ERROR (" + kFile + ")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        TraceCapture trace;
        {
            // The limit holds only for this scope, so ReadBytes and the next case run without it.
            FileSizeLimit limit(c.fileSizeLimit);
            EXPECT_FALSE(CTrdWrite().AddCommentToFile(kFile, c.pos, 0, "x"));
        }
        ASSERT_EQ(trace.Lines().size(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(trace.Lines()[0], c.message);
        }
        EXPECT_EQ(ReadBytes(folder_, kFile), before);
        const std::string log = folder_.Read("Log.txt");
        EXPECT_TRUE(c.logged.empty() ? log.empty() : log.ends_with(c.logged)) << log;
    }
    TrdFixture full = ThreePens();
    // 5000 comments fill the file, so one more is refused and no second trend file is left behind.
    full.comments.assign(5000, FixtureNote{"c", 0, 0});
    Put(full);
    const auto fullBytes = ReadBytes(folder_, kFile);
    TraceCapture trace;
    EXPECT_FALSE(CTrdWrite().AddCommentToFile(kFile, 0, 0, "x"));
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ERROR : TRD_MAX_COMMENTS\n"});
    EXPECT_EQ(ReadBytes(folder_, kFile), fullBytes);
    EXPECT_EQ(TrendFiles(folder_).size(), 1u);
}

TEST_F(TrdFileTest, JsonThatDoesNotFitIsRefused) {
    Put(ThreePens());
    // 600 bytes cannot hold the JSON of ThreePens, so ReadAsJson returns -1.
    std::vector<char> small(600);
    EXPECT_EQ(CTrdWrite().ReadAsJson(kFile, small.data(), static_cast<int32_t>(small.size())), -1);
}

// A child process writes one file after another until it is killed, and every file that is visible
// under its final name must be complete.
TEST(TrdKill, KilledRecordingLeavesNoTruncatedFile) {
    ScratchDataFolder folder;
    const RecorderSettings settings = TrendSettings();
    constexpr size_t kBlocks = 50000;
    std::deque<std::unique_ptr<PenData>> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        auto block = std::make_unique<PenData>();
        block->tick = TickAt(MsOf(2024, 5, 1) + static_cast<int64_t>(i) * 100);
        blocks.push_back(std::move(block));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 1; i < 1000; ++i) {
            // Moving the first tick back one more second on each pass gives each pass a new file
            // name.
            blocks.front()->tick = TickAt(MsOf(2024, 5, 1) - i * 1000LL);
            CTrdWrite().WriteBlocks(settings, blocks);
        }
        _exit(0);
    }
    // Names beginning with a dot are not counted as finished files.
    auto complete = [&] {
        std::vector<std::string> files;
        for (const std::string& path : TrendFiles(folder)) {
            const std::string name = std::filesystem::path(path).filename().string();
            if (name[0] != '.') {
                files.push_back(path);
            }
        }
        return files;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (complete().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Gives the child time to be part way into its next file when it is killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was still writing when it was killed";
    const std::vector<std::string> files = complete();
    ASSERT_GE(files.size(), 2u);
    // The expected size counts 16 pens with 236 bytes each and 50000 records of a 16-byte stamp
    // and 16 four-byte values, with no event or comment data.
    const size_t size = 48 + 6100 + 16 * 236 + kBlocks * (16 + 4 * 16);
    for (const std::string& path : files) {
        EXPECT_EQ(ReadBytes(folder, path).size(), size) << path;
        EXPECT_EQ(ReadStored(path).samples, kBlocks) << path;
    }
}

}  // namespace
}  // namespace vantrel::test
