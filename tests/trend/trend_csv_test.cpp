/*
 * Tests for CSV export of trend data: CTrdCsv turns a stored TRD file into CSV text, handed out in
 * pieces by Next until it returns 0 or -1, and CBufferCsv does the same for the blocks held by a
 * running CRecordTrend. Stored files are hand-built with TrdFixture and checked against exact text
 * in UTF-8 and Shift_JIS; the live export is driven by TrendDriver and compared with the export of
 * the file the recorder writes when stopped.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "trd_fixture.h"
#include "trend/buffer_csv.h"
#include "trend/record_trend.h"
#include "trend/trd_csv.h"
#include "trend_test_support.h"

namespace vantrel::test {
namespace {

constexpr const char* kFile = "TREND/2024/05/01/20240501000000000S.TRD";

uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// The whole export, taken in pieces of the given size.
std::string ReadAll(CAnswerStream& stream, int32_t pieceSize) {
    std::string text;
    const auto piece = std::make_unique<char[]>(static_cast<size_t>(pieceSize));
    for (int32_t n; (n = stream.Next(piece.get(), pieceSize)) > 0;) {
        text.append(piece.get(), static_cast<size_t>(n));
    }
    return text;
}

// AI (scale -50..200, 2 places), OI (float, 2 places) and DI pens, with events and comments
// spread over three blocks, names that need quoting and a name in Japanese.
TrdFixture Recording() {
    TrdFixture f;
    f.pens = {{0, 1, 1, "ボイラー", 0xFF0000},
              {3, 5, 4, "flow, total", 0x00FF00},
              {7, 2, 2, "DI2", 0x0000FF}};
    // The AI raw range 0..10000 maps to -50..200, so 2500 gives -50 + 0.25 * 250 = 12.50, -500
    // gives -62.50 and 10500 gives 212.50.
    f.lines = {{0, {2500, Bits(1.5f), 1}},
               {1, {static_cast<uint32_t>(-500), 0x7FC00000, 0}},
               {2, {10500, Bits(-0.125f), 5}}};
    // Two events share position 0 and are joined in one cell with " | ".
    f.events = {{"door \"A\" open", 0, 0xFF}, {"closed", 2, 0xFF}, {"again", 0, 0xFF}};
    // The empty comment at position 1 is left out, and the one with a line break is quoted.
    f.comments = {{"first 😀", 0, 1}, {"", 1, 1}, {"line\nbreak", 1, 1}};
    return f;
}

// Shared by both encodings: quotes in a cell are doubled, DI value 5 prints as 1, and each event
// is prefixed with its channel name.
const std::string kRows =
    "2024-05-01T00:00:00.000,12.50,1.50,1,\"DI1: door \"\"A\"\" open | DI1: again\",first ";
// The second OI value's bit pattern gives an empty cell, and -0.125 prints as -0.12 at two places.
const std::string kRest =
    "\r\n"
    "2024-05-01T00:00:01.000,-62.50,,0,,\"line\nbreak\"\r\n"
    "2024-05-01T00:00:02.000,212.50,-0.12,1,DI1: closed,\r\n";

TEST(TrdCsv, HandBuiltFileGivesTheExactTextInBothEncodings) {
    ScratchDataFolder folder;
    WriteBytes(folder, kFile, Recording().Build());
    // The UTF-8 text starts with a byte order mark; the Shift_JIS text has none.
    const std::string utf8 =
        "\xEF\xBB\xBF"
        "Time,AI1 ボイラー [degC],\"OI4 flow, total [degC]\",DI2,Events,"
        "Comments\r\n" +
        kRows + "😀" + kRest;
    // ボイラー in code page 932; the emoji has no Shift_JIS form.
    const std::string sjis =
        "Time,AI1 \x83\x7B\x83\x43\x83\x89\x81\x5B [degC],\"OI4 flow, total [degC]\",DI2,Events,"
        "Comments\r\n" +
        kRows + "\x81\x48" + kRest;
    for (const auto& [encoding, expected] :
         {std::pair{CsvEncoding::Utf8, utf8}, std::pair{CsvEncoding::ShiftJis, sjis}}) {
        // A piece size of 7 bytes splits lines and characters anywhere.
        for (int32_t pieceSize : {7, 65536}) {
            CTrdCsv csv(encoding);
            ASSERT_EQ(csv.Open(kFile, false), TrdError::None);
            // The download name is the file name with .csv in place of .TRD.
            EXPECT_EQ(csv.DownloadName(), "20240501000000000S.csv");
            EXPECT_EQ(ReadAll(csv, pieceSize), expected) << pieceSize;
        }
    }
}

TEST(TrdCsv, DamagedFileIsRefusedWithTheReadersError) {
    ScratchDataFolder folder;
    const std::vector<uint8_t> whole = Recording().Build();
    // Trend records follow three 232-byte pens and three 4-byte PEN_INF2 entries; each record here
    // is 28 bytes, each event 232 and each comment 124.
    const size_t linesStart = 48 + 6100 + 3 * 232 + 3 * 4;
    const size_t eventsStart = linesStart + 3 * 28;
    const size_t commentsStart = eventsStart + 3 * 232;
    TrdFixture tooLong = Recording();
    tooLong.sampleNum = 60001;
    TrdFixture badSignature = Recording();
    badSignature.signature = 0xAAAA5556;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        TrdError error;
    };
    const Case cases[] = {
        {"empty", {}, TrdError::FileHeader},
        {"signature", badSignature.Build(), TrdError::Signature},
        {"samples", tooLong.Build(), TrdError::Samples},
        {"lines cut", {whole.begin(), whole.begin() + linesStart + 30}, TrdError::Line},
        {"events cut", {whole.begin(), whole.begin() + eventsStart + 300}, TrdError::Event},
        {"comments cut", {whole.begin(), whole.end() - 1}, TrdError::Comment},
    };
    ASSERT_EQ(commentsStart + 3 * 124, whole.size());
    for (const Case& c : cases) {
        WriteBytes(folder, kFile, c.bytes);
        CTrdCsv csv(CsvEncoding::Utf8);
        // CTrdCsv::Open and ReadTrdFile report the same error for each damaged file.
        EXPECT_EQ(csv.Open(kFile, false), c.error) << c.name;
        TrdImage image;
        EXPECT_EQ(ReadTrdFile(kFile, false, image), c.error) << c.name;
    }
    CTrdCsv csv(CsvEncoding::Utf8);
    EXPECT_EQ(csv.Open("TREND/none.TRD", false), TrdError::Open);
}

TEST(TrdCsv, FileThatShrinksWhileExportedEndsInFailure) {
    ScratchDataFolder folder;
    TrdFixture f = Recording();
    // 2000 records make a file long enough that cutting it in half leaves records unread after
    // Open has succeeded.
    f.lines.assign(2000, {0, {1, 2, 3}});
    f.events.clear();
    f.comments.clear();
    WriteBytes(folder, kFile, f.Build());
    CTrdCsv csv(CsvEncoding::Utf8);
    ASSERT_EQ(csv.Open(kFile, false), TrdError::None);
    std::vector<uint8_t> cut = f.Build();
    cut.resize(cut.size() / 2);
    WriteBytes(folder, kFile, cut);  // in place, as a careless copy would do it
    char piece[1024];
    int32_t n = 0;
    while ((n = csv.Next(piece, sizeof piece)) > 0) {
    }
    // The shortfall found while pieces are made ends the export with -1 instead of 0.
    EXPECT_EQ(n, -1);
}

// A recording of AI1 (named, with a unit), OI2, DI1 and DO2 with an event and a comment.
class BufferCsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RecorderSettings s = driver_.settings;
        for (auto& pen : s.CFG_PEN) {
            pen.CH_TYPE = PenSource::None;
        }
        s.CFG_PEN[0] = {PenSource::Ai, 0, 0xFF0000, 100.0, 0.0};
        s.CFG_PEN[2] = {PenSource::Oi, 1, 0x00FF00, 100.0, 0.0};
        s.CFG_PEN[5] = {PenSource::Di, 0, 0x0000FF, 1.0, 0.0};
        s.CFG_PEN[9] = {PenSource::Do, 1, 0x000000, 1.0, 0.0};
        std::strcpy(s.CFG_AI[0].NAME, "Boiler");
        std::strcpy(s.CFG_AI[0].UNIT, "degC");
        s.CFG_AI[0].PLACE = 1;
        s.CFG_OI[1].PLACE = 3;
        driver_.Publish(s);
        CRecordTrend::View(driver_.trend).SetRecMode(RecordingMode::Start);
        driver_.record.oi[1] = 2.25;
        // Six blocks are held afterwards, fewer than the kConfigHoldRecords + 6 steps run.
        driver_.Run(CRecordTrend::kConfigHoldRecords + 3);
        driver_.record.di[0] = 1;
        driver_.record.events = {{"DI1 on", 0x00FF00, kEventDiState, 0}};
        driver_.Step();
        driver_.record.events.clear();
        driver_.Run(2);
        CRecordTrend::View view(driver_.trend);
        ASSERT_EQ(view.Buffer().Size(), 6u);
        // The comment goes on block 1 at position 1; its comma and quotes force quoting in the
        // CSV.
        ASSERT_TRUE(view.Buffer().AddComment(view.Buffer().Block(1).id, 1, "check, \"1\""));
    }

    ScratchDataFolder folder_;
    TrendDriver driver_{MsOf(2024, 5, 1, 12, 0, 0)};
};

TEST_F(BufferCsvTest, MatchesTheExportOfTheFileItIsWrittenTo) {
    CBufferCsv live(driver_.trend, CsvEncoding::Utf8);
    const std::string text = ReadAll(live, 100);
    // Checks the heading and the first data line: AI1 at one place and OI2 at three places.
    EXPECT_EQ(text.substr(0, text.find("\r\n", text.find("\r\n") + 2) + 2),
              "\xEF\xBB\xBFTime,AI1 Boiler [degC],OI2 [%],DI1,DO2,Events,Comments\r\n"
              "2024-05-01T12:00:01.000,80.1,2.250,0,0,,\r\n");

    // Stopping writes the held blocks to one TRD file, whose export must match the live one byte
    // for byte.
    driver_.trend.OnStop();
    ASSERT_EQ(TrendFiles(folder_).size(), 1u);
    CTrdCsv stored(CsvEncoding::Utf8);
    ASSERT_EQ(stored.Open(TrendFiles(folder_)[0], false), TrdError::None);
    EXPECT_EQ(live.DownloadName(), stored.DownloadName());
    EXPECT_EQ(text, ReadAll(stored, 65536));
    EXPECT_NE(text.find(",\"check, \"\"1\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(text.find(",1,0,DI1: DI1 on,\r\n"), std::string::npos);
}

TEST_F(BufferCsvTest, ExportsOnlyTheBlocksStillHeldWhenTheirPieceIsMade) {
    // 600 more blocks make 606 in all, 12:00:01.000 to 12:01:01.500 in 100 ms steps.
    driver_.Run(600);  // blocks at 12:00:01.000 + 100 ms each, up to 12:01:01.500
    CBufferCsv live(driver_.trend, CsvEncoding::Utf8);
    char piece[120];
    // The first piece makes 256 lines at once, 12:00:01.000 to 12:00:26.500.
    std::string text(piece, static_cast<size_t>(live.Next(piece, sizeof piece)));
    // A trigger ring of 2 blocks drops the older ones while the first lines go out.
    CRecordTrend::View(driver_.trend).Buffer().SetLimit(2);
    text += ReadAll(live, sizeof piece);
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    // Lines from 12:00:26.600 onwards were dropped before being made, and only the last two blocks
    // follow.
    EXPECT_EQ(lines, 1 + 256 + 2u);  // the heading, the lines made at once, the 2 kept
    EXPECT_EQ(text.find("12:00:26.600"), std::string::npos);
    EXPECT_NE(text.find("12:00:26.500"), std::string::npos);
    EXPECT_NE(text.find("\r\n2024-05-01T12:01:01.400,"), std::string::npos);
    EXPECT_NE(text.find("\r\n2024-05-01T12:01:01.500,"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::test
