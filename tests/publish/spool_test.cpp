// The spool: order, acknowledgements in any order, restarts, torn records, the full policy.

#include "publish/spool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../storage/storage_fixture.h"

namespace vantrel {
namespace {

using test::StorageTest;

constexpr int64_t kSpoolBytes = 1 << 20;

uint64_t AppendText(CSpool& spool, const std::string& text, uint32_t count = 1) {
    return spool.Append("t/x", count, 1000,
                        [&](uint64_t seq) { return std::to_string(seq) + ":" + text; });
}

// The payloads of every unacknowledged message, oldest first.
std::vector<std::string> Pending(CSpool& spool) {
    std::vector<std::string> payloads;
    SpoolMessage message;
    uint64_t seq = spool.FirstUnacknowledged();
    while (spool.Read(seq, message)) {
        payloads.push_back(message.payload);
        seq = message.lastSeq + 1;
    }
    return payloads;
}

std::vector<std::filesystem::path> Segments(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "SPOOL")) {
        if (entry.path().extension() == ".seg") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

using SpoolTest = StorageTest;

TEST_F(SpoolTest, MessagesTakeConsecutiveNumbersAndComeBackInOrderAfterARestart) {
    {
        CSpool spool(kSpoolBytes);
        ASSERT_TRUE(spool.Open());
        EXPECT_EQ(AppendText(spool, "a"), 1u);
        EXPECT_EQ(AppendText(spool, "b", 3), 2u);
        EXPECT_EQ(AppendText(spool, "c"), 5u);
        EXPECT_EQ(Pending(spool), (std::vector<std::string>{"1:a", "2:b", "5:c"}));
        spool.Acknowledge(1, 1);
    }
    CSpool reopened(kSpoolBytes);
    ASSERT_TRUE(reopened.Open());
    EXPECT_EQ(reopened.FirstUnacknowledged(), 2u);
    EXPECT_EQ(Pending(reopened), (std::vector<std::string>{"2:b", "5:c"}));
    EXPECT_EQ(AppendText(reopened, "d"), 6u);
    const SpoolDepth depth = reopened.Depth();
    EXPECT_EQ(depth.messages, 3);
    EXPECT_EQ(depth.oldestMs, 1000);
}

TEST_F(SpoolTest, ALaterAcknowledgementWaitsForTheEarlierOnes) {
    CSpool spool(kSpoolBytes);
    ASSERT_TRUE(spool.Open());
    for (const char* text : {"a", "b", "c", "d"}) {
        AppendText(spool, text);
    }
    spool.Acknowledge(3, 3);
    spool.Acknowledge(2, 2);
    EXPECT_EQ(spool.FirstUnacknowledged(), 1u);
    EXPECT_EQ(spool.Depth().messages, 4);
    spool.Acknowledge(1, 1);
    EXPECT_EQ(spool.FirstUnacknowledged(), 4u);
    EXPECT_EQ(Pending(spool), (std::vector<std::string>{"4:d"}));
    // Repeated and stale acknowledgements change nothing.
    spool.Acknowledge(2, 3);
    EXPECT_EQ(spool.FirstUnacknowledged(), 4u);
}

TEST_F(SpoolTest, NumbersNeverRepeatOnceEverythingWasAcknowledgedAndRemoved) {
    {
        CSpool spool(kSpoolBytes);
        ASSERT_TRUE(spool.Open());
        AppendText(spool, "a");
        AppendText(spool, "b");
        spool.Acknowledge(1, 2);
        spool.Sync();
    }
    CSpool reopened(kSpoolBytes);
    ASSERT_TRUE(reopened.Open());
    EXPECT_EQ(reopened.Depth().messages, 0);
    EXPECT_EQ(reopened.NextSeq(), 3u);
    EXPECT_TRUE(Pending(reopened).empty());
}

// A recorder killed in the middle of a write leaves part of a record, or bytes that are not a
// record at all, at the end of the newest segment.
TEST_F(SpoolTest, ATornOrDamagedTailIsCutAndTheSpoolGoesOn) {
    struct Case {
        const char* name;
        int cutBytes;         // taken off the end
        std::string garbage;  // then appended
    };
    const Case cases[] = {
        {"header cut", 60, ""},
        {"body cut", 3, ""},
        {"stale bytes", 0, std::string(100, '\x5a')},
        {"short header", 0, "SPO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder_ + "SPOOL");
        {
            CSpool spool(kSpoolBytes);
            ASSERT_TRUE(spool.Open());
            AppendText(spool, "first");
            AppendText(spool, "second record with a longer body");
        }
        const auto segment = Segments(folder_).back();
        std::filesystem::resize_file(segment, std::filesystem::file_size(segment) - c.cutBytes);
        std::ofstream(segment, std::ios::app | std::ios::binary) << c.garbage;

        CSpool reopened(kSpoolBytes);
        ASSERT_TRUE(reopened.Open());
        const std::vector<std::string> expected =
            c.cutBytes > 0
                ? std::vector<std::string>{"1:first"}
                : std::vector<std::string>{"1:first", "2:second record with a longer body"};
        EXPECT_EQ(Pending(reopened), expected);
        const uint64_t next = AppendText(reopened, "after");
        EXPECT_EQ(next, expected.size() + 1);
        EXPECT_EQ(Pending(reopened).back(), std::to_string(next) + ":after");
    }
}

TEST_F(SpoolTest, AFullSpoolDropsItsOldestSegmentAndCountsTheItems) {
    constexpr int64_t kSmall = 256 * 1024;  // four segments of 64 KiB
    const std::string body(10 * 1024, 'v');
    CSpool spool(kSmall);
    ASSERT_TRUE(spool.Open());
    constexpr uint64_t kMessages = 60;  // about 600 KiB
    for (uint64_t i = 0; i < kMessages; ++i) {
        ASSERT_EQ(AppendText(spool, body), i + 1);
    }
    const SpoolDepth depth = spool.Depth();
    EXPECT_GT(depth.dropped, 0u);
    EXPECT_LE(depth.bytes, kSmall);
    EXPECT_EQ(spool.FirstUnacknowledged(), depth.dropped + 1);
    EXPECT_EQ(static_cast<uint64_t>(depth.messages) + depth.dropped, kMessages);
    // What is left is the newest messages, still in order and complete.
    const std::vector<std::string> pending = Pending(spool);
    ASSERT_EQ(pending.size(), static_cast<size_t>(depth.messages));
    EXPECT_EQ(pending.front(), std::to_string(depth.dropped + 1) + ":" + body);
    EXPECT_EQ(pending.back(), std::to_string(kMessages) + ":" + body);
    // An acknowledgement of a dropped message changes nothing.
    spool.Acknowledge(1, 1);
    EXPECT_EQ(spool.FirstUnacknowledged(), depth.dropped + 1);
}

// A full disk: the message is not written, its numbers are not taken, the log says it once.
TEST_F(SpoolTest, AWriteTheDiskRefusesTakesNoNumberAndIsLoggedOnce) {
    CSpool spool(kSpoolBytes);
    ASSERT_TRUE(spool.Open());
    AppendText(spool, "first");
    {
        test::FileSizeLimit limit(kSpoolHeaderBytes + 40);
        EXPECT_EQ(AppendText(spool, std::string(200, 'x')), 0u);
        EXPECT_EQ(AppendText(spool, std::string(200, 'y')), 0u);
    }
    EXPECT_EQ(AppendText(spool, "after"), 2u);
    EXPECT_EQ(Pending(spool), (std::vector<std::string>{"1:first", "2:after"}));
    const std::string log = test::ReadText(folder_ + "Log.txt");
    const std::string line = "FILE ERROR (SPOOL/00000000000000000001.seg)";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// A segment goes once the mark on disk covers it and none of the retained acknowledged
// messages lie in it; those stay readable for a resend after a lost link.
TEST_F(SpoolTest, SpentSegmentsGoOnlyAfterTheMarkIsOnDiskAndTheRetainedStay) {
    constexpr int64_t kSmall = 16 * 64 * 1024;
    const std::string body(4 * 1024, 'v');
    constexpr uint64_t kMessages = 200;
    constexpr uint64_t kAcknowledged = 190;
    CSpool spool(kSmall);
    ASSERT_TRUE(spool.Open());
    for (uint64_t i = 0; i < kMessages; ++i) {
        AppendText(spool, body);
    }
    const size_t before = Segments(folder_).size();
    spool.Acknowledge(1, kAcknowledged);
    EXPECT_EQ(Segments(folder_).size(), before);
    spool.Sync();
    EXPECT_LT(Segments(folder_).size(), before);
    EXPECT_EQ(test::ReadText(folder_ + "SPOOL/acked"), std::to_string(kAcknowledged) + "\n");
    EXPECT_EQ(Pending(spool).size(), kMessages - kAcknowledged);

    const uint64_t retained = kAcknowledged - CSpool::kRetainedMessages + 1;
    EXPECT_EQ(spool.FirstRetained(), retained);
    SpoolMessage message;
    ASSERT_TRUE(spool.Read(retained, message));
    EXPECT_EQ(message.payload, std::to_string(retained) + ":" + body);
    // Every spent segment went: only the oldest left holds a message before the retained ones.
    // A segment's name is the first number written to it.
    const std::vector<std::filesystem::path> left = Segments(folder_);
    ASSERT_GE(left.size(), 2u);
    EXPECT_LE(std::stoull(left[0].stem().string()), retained);
    EXPECT_GT(std::stoull(left[1].stem().string()), retained);
}

}  // namespace
}  // namespace vantrel
