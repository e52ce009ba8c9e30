/*
 * Tests for Log, which appends one line to Log.txt in the data folder. Each line is a 20-character
 * local time prefix "yyyy/mm/dd hh:mm:ss ", then the message, then one line feed. SplitLines and
 * FormatLocal rebuild what the file should hold. The tests check the prefix, appending to existing
 * text, a missing folder, and that lines written from several threads never interleave.
 */
#include "storage/log.h"

#include <ctime>
#include <regex>
#include <sstream>
#include <thread>

#include "storage_fixture.h"

namespace vantrel::test {
namespace {

using ::testing::MatchesRegex;

// getline drops the line feeds, and a final line feed adds no empty line. The line count therefore
// equals the number of Log calls plus any earlier lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// localtime_r follows TZ, so the expected prefix uses the same zone as Log. The 32-byte buffer
// holds the 20 characters plus the terminator.
std::string FormatLocal(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
    return text;
}

TEST_F(StorageTest, LogLineCarriesLocalTimePrefixAndOneLineFeed) {
    // A fixed offset far from UTC shows that the prefix uses local time.
    struct ZoneReset {
        // reset is declared before zone, so it is destroyed after zone has restored TZ. tzset then
        // reloads the restored zone for later tests.
        ~ZoneReset() { tzset(); }
    } reset;
    // In POSIX TZ syntax, "JST-9" is nine hours ahead of UTC.
    EnvOverride zone("TZ", "JST-9");
    tzset();
    // The clock may tick during the call, so the prefix may match either the time before or the
    // time after.
    std::time_t before = std::time(nullptr);
    Log("Start Vantrel");
    std::time_t after = std::time(nullptr);
    std::string text = ReadText(folder_ + "Log.txt");

    ASSERT_THAT(text, MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                   "Start Vantrel\n"));
    std::string prefix = text.substr(0, 20);
    EXPECT_TRUE(prefix == FormatLocal(before) || prefix == FormatLocal(after)) << prefix;
}

TEST_F(StorageTest, LogAppendsWithoutTruncating) {
    WriteText(folder_ + "Log.txt", "earlier line\n");
    Log("[1] I/O OK");
    Log("[USB] I/O ERROR");
    auto lines = SplitLines(ReadText(folder_ + "Log.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_THAT(lines[1], MatchesRegex(".{20}\\[1\\] I/O OK"));
    EXPECT_THAT(lines[2], MatchesRegex(".{20}\\[USB\\] I/O ERROR"));
}

// Log does not create the missing folder. The line is dropped without an error, and nothing
// appears in the fixture's folder.
TEST_F(StorageTest, LogIntoMissingFolderIsSilentlyLost) {
    SetDataFolder(folder_ + "missing/");
    Log("Record Overflow");
    EXPECT_THAT(AllEntries(folder_), ::testing::IsEmpty());
}

// Four threads each write 200 lines, and each line carries more than 300 bytes of message that
// must come out whole.
TEST_F(StorageTest, ConcurrentLogLinesStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            std::string message = "thread " + std::to_string(t) + " " + std::string(300, 'a' + t);
            for (int i = 0; i < kLinesEach; ++i) {
                Log(message);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto lines = SplitLines(ReadText(folder_ + "Log.txt"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    std::vector<int> counts(kThreads);
    // The backreference in \2{299} requires the same letter 300 times in all. The letter must also
    // match the thread number, so thread 2 writes 'c'.
    const std::regex whole("[0-9/]{10} [0-9:]{8} thread ([0-9]) ([a-z])\\2{299}");
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        int t = std::stoi(match[1]);
        EXPECT_EQ(match[2].str()[0], 'a' + t);
        ++counts[t];
    }
    EXPECT_THAT(counts, ::testing::Each(kLinesEach));
}

}  // namespace
}  // namespace vantrel::test
