/*
 * Tests EncodeReportState and DecodeReportState, which turn a report head (check value, rows,
 * split counter, row times) and its channels into one byte image and back. ImageLayout pins the
 * little-endian offsets of the head fields, the cells, the per-channel summaries and the CRC at
 * offset 4. RoundTrip checks that decoding restores cells and summaries and that re-encoding gives
 * the same bytes. The refusal test checks that each kind of mismatch returns its own result and
 * restores nothing.
 */
#include "report/report_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/crc32.h"

namespace vantrel {
namespace {

// Reads a little-endian 32-bit value at byte offset at. The top byte is cast first so that
// shifting it by 24 does not reach the sign bit of int.
uint32_t Le32(const std::vector<uint8_t>& image, size_t at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
           static_cast<uint32_t>(image[at + 3]) << 24;
}

class ReportStateTest : public ::testing::Test {
  protected:
    // The head has 29 rows, and there are 16 channels of 32 rows each at 2 places. Only channel 0
    // cells 2 and 3 and channel 15 cell 0 hold values.
    void SetUp() override {
        head_.checkReport = 0xCAFEF00D;
        head_.rows = 29;
        head_.splitCounter = 1;
        head_.rowTimes[0] = {2024, 2, 1, 0};
        head_.rowTimes[28] = {2024, 2, 29, 0};
        for (ReportChannel& channel : channels_) {
            channel.source = ReportSource::Ai;
            channel.SetPlaces(2);
        }
        channels_[0].StoreNumber(2, MakeReportNumber(2, -150));
        channels_[0].StoreText(3, "ERR");
        // 0x123456789 needs more than 32 bits, which shows that a number takes eight bytes.
        channels_[15].StoreNumber(0, MakeReportNumber(2, 0x123456789));
    }

    ReportStateHead head_;
    std::vector<ReportChannel> channels_{16, ReportChannel(32)};
};

TEST_F(ReportStateTest, ImageLayout) {
    const std::vector<uint8_t> image = EncodeReportState(head_, channels_);
    // A 536-byte head plus 16 channels of 9320 bytes: 536 + 16 × 9320 = 149656. Each channel is 32
    // cells of 288 bytes (9216) followed by 104 bytes of summary.
    ASSERT_EQ(image.size(), 149656u);
    EXPECT_EQ(Le32(image, 0), 0x5A5A0001u);
    EXPECT_EQ(Le32(image, 8), 0xCAFEF00Du);
    EXPECT_EQ(Le32(image, 12), 29u);
    EXPECT_EQ(Le32(image, 16), 1u);
    EXPECT_EQ(Le32(image, 20), 2024u);
    // Row times start at offset 20 and take 16 bytes each, with the day 8 bytes in, so row 28's
    // day is at 20 + 448 + 8.
    EXPECT_EQ(Le32(image, 20 + 28 * 16 + 8), 29u) << "day of row 28";
    EXPECT_EQ(Le32(image, 532), 0u);

    // Channel 0, cell 2: state 2, number image (places 2, value -150), scale 100.
    const size_t cell2 = 536 + 2 * 288;
    EXPECT_EQ(image[cell2], 2);
    EXPECT_EQ(Le32(image, cell2 + 264), 2u);
    EXPECT_EQ(Le32(image, cell2 + 272), static_cast<uint32_t>(-150));
    // The high word of the sign-extended -150 is all ones.
    EXPECT_EQ(Le32(image, cell2 + 276), 0xFFFFFFFFu);
    // A scale of 100 matches 2 places, that is 10 × 10.
    EXPECT_EQ(Le32(image, cell2 + 280), 100u);
    // Cell 3 holds the text zero-terminated.
    const size_t cell3 = 536 + 3 * 288;
    EXPECT_EQ(image[cell3], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[cell3 + 2])), "ERR");
    // Summary of channel 0: average, maximum, minimum, sum, then count.
    const size_t summary = 536 + 32 * 288;
    // The sum entry is laid out like a cell's number, with its value 8 bytes in. The count follows
    // as the fifth 24-byte entry.
    EXPECT_EQ(Le32(image, summary + 3 * 24 + 8), static_cast<uint32_t>(-150)) << "sum";
    EXPECT_EQ(Le32(image, summary + 4 * 24), 1u) << "count";
    // Channel 15's value uses all eight bytes.
    const size_t cell15 = 536 + 15 * 9320;
    EXPECT_EQ(Le32(image, cell15 + 272), 0x23456789u);
    EXPECT_EQ(Le32(image, cell15 + 276), 0x1u);

    // The CRC stored at offset 4 is computed over the image with those four bytes zeroed.
    std::vector<uint8_t> zeroed = image;
    zeroed[4] = zeroed[5] = zeroed[6] = zeroed[7] = 0;
    EXPECT_EQ(Le32(image, 4), Crc32(zeroed));
}

TEST_F(ReportStateTest, RoundTrip) {
    const std::vector<uint8_t> image = EncodeReportState(head_, channels_);
    std::vector<ReportChannel> restored(16, ReportChannel(32));
    for (ReportChannel& channel : restored) {
        channel.SetPlaces(2);
    }
    ReportStateHead loaded;
    // The check value and the 32-row capacity must match those the image was encoded with, or
    // decoding refuses it.
    ASSERT_EQ(DecodeReportState(image, 0xCAFEF00D, 32, loaded, restored), ReportStateResult::Ok);
    EXPECT_EQ(loaded.rows, 29);
    EXPECT_EQ(loaded.splitCounter, 1);
    EXPECT_EQ(loaded.rowTimes, head_.rowTimes);
    EXPECT_EQ(restored[0].rows[2].number, MakeReportNumber(2, -150));
    EXPECT_EQ(restored[0].rows[3].state, CellState::Text);
    EXPECT_EQ(restored[0].rows[3].text, "ERR");
    // Cells that were never stored decode as Missing.
    EXPECT_EQ(restored[0].rows[1].state, CellState::Missing);
    EXPECT_EQ(restored[0].count, 1);
    EXPECT_EQ(restored[0].sum.value, -150);
    EXPECT_EQ(restored[15].rows[0].number.value, 0x123456789);
    // Re-encoding the decoded state gives identical bytes.
    EXPECT_EQ(EncodeReportState(loaded, restored), image);
}

TEST_F(ReportStateTest, RefusesImagesThatDoNotFit) {
    const std::vector<uint8_t> image = EncodeReportState(head_, channels_);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t check;
        ReportStateResult result;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"short", {image.begin(), image.end() - 1}, 0xCAFEF00D, ReportStateResult::WrongSize});
    std::vector<uint8_t> longer = image;
    longer.push_back(0);
    cases.push_back({"long", longer, 0xCAFEF00D, ReportStateResult::WrongSize});
    std::vector<uint8_t> magic = image;
    // Byte 3 is the high byte of the magic at offset 0.
    magic[3] = 0;
    cases.push_back({"magic", magic, 0xCAFEF00D, ReportStateResult::WrongMagic});
    std::vector<uint8_t> flipped = image;
    // A single flipped bit deep in the channel data is caught only by the CRC.
    flipped[100000] ^= 0x40;
    cases.push_back({"flipped bit", flipped, 0xCAFEF00D, ReportStateResult::WrongCrc});
    // An intact image checked against a different settings value reports OtherSettings.
    cases.push_back({"other settings", image, 0xCAFEF00E, ReportStateResult::OtherSettings});

    // A consistent image holding more rows than the report has.
    ReportStateHead damagedHead = head_;
    // 33 rows exceed the 32-row capacity passed to DecodeReportState.
    damagedHead.rows = 33;
    cases.push_back({"too many rows", EncodeReportState(damagedHead, channels_), 0xCAFEF00D,
                     ReportStateResult::Damaged});

    for (const Case& c : cases) {
        std::vector<ReportChannel> restored(16, ReportChannel(32));
        ReportStateHead loaded;
        EXPECT_EQ(DecodeReportState(c.bytes, c.check, 32, loaded, restored), c.result) << c.what;
        // Every refusal leaves the head at 0 rows and the channel summaries at a count of 0.
        EXPECT_EQ(loaded.rows, 0) << c.what << ": nothing restored";
        EXPECT_EQ(restored[0].count, 0) << c.what;
    }
}

}  // namespace
}  // namespace vantrel
