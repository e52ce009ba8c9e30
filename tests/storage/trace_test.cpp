/*
 * Tests the trace sink. Trace formats its arguments printf-style, and every TraceCapture alive at
 * that moment collects the line exactly as formatted, with no prefix. Messages longer than the
 * text area are cut, SetTraceEcho adds a timestamped copy on standard error, and lines traced from
 * several threads at once arrive whole and in each thread's own order.
 */
#include "storage/trace.h"

#include <thread>

#include "storage_fixture.h"

namespace vantrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

TEST(StorageTraceTest, CaptureCollectsFormattedLinesWithoutPrefix) {
    TraceCapture capture;
    Trace("Sampling -- Fast -- Start.\n");
    Trace("Time change[%d].\n", -600);
    Trace("%s : %d\n", "ERROR", 7);
    EXPECT_THAT(capture.Lines(),
                ElementsAre("Sampling -- Fast -- Start.\n", "Time change[-600].\n", "ERROR : 7\n"));
    capture.Clear();
    EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(StorageTraceTest, CapturesOnlyWhileAliveAndAllCapturesSeeEachLine) {
    // Traced before any capture exists, so neither capture below ever sees it.
    Trace("before\n");
    TraceCapture outer;
    {
        TraceCapture inner;
        Trace("both\n");
        EXPECT_THAT(inner.Lines(), ElementsAre("both\n"));
    }
    Trace("outer only\n");
    EXPECT_THAT(outer.Lines(), ElementsAre("both\n", "outer only\n"));
}

TEST(StorageTraceTest, LongMessagesAreCutToTheTextArea) {
    TraceCapture capture;
    std::string huge(kTraceTextBytes * 2, 'x');
    Trace("%s", huge.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    // A message of twice kTraceTextBytes characters comes back as a single line of kTraceTextBytes
    // - 1 of them.
    EXPECT_EQ(capture.Lines()[0], std::string(kTraceTextBytes - 1, 'x'));
}

TEST(StorageTraceTest, EchoGoesToStandardErrorOnlyWhenSwitchedOn) {
    ::testing::internal::CaptureStderr();
    Trace("silent\n");
    SetTraceEcho(true);
    Trace("UpdateConfig\n");
    SetTraceEcho(false);
    Trace("silent again\n");
    std::string echoed = ::testing::internal::GetCapturedStderr();
    // Only the line traced while echo was on appears, prefixed with a year/month/day
    // hour:minute:second stamp and a space.
    EXPECT_THAT(echoed, MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                     "UpdateConfig\n"));
}

TEST(StorageTraceTest, ConcurrentTracesAreAllCapturedWhole) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 500;
    TraceCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) {
                Trace("[%d] line %d\n", t, i);
            }
        });
    }
    // A capture that comes and goes while others trace must not disturb them.
    for (int i = 0; i < 50; ++i) {
        TraceCapture passing;
        passing.Lines();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        int t = -1;
        int i = -1;
        // Getting both fields back shows the line was not torn or mixed with another thread's, and
        // next[t] then checks that thread t's lines arrive as 0, 1, 2 and so on.
        ASSERT_EQ(std::sscanf(line.c_str(), "[%d] line %d\n", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    }
}

}  // namespace
}  // namespace vantrel::test
