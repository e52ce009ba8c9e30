/*
 * Checks that CLinkState logs through its callback only on changes. It logs one info line at the
 * first Up and one error line per outage, however often Down repeats or its reason changes. At
 * recovery it logs one info line giving the outage length.
 */
#include "collect/link_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

TEST(LinkStateTest, OneLinePerOutageAndOneAtRecovery) {
    std::vector<std::pair<LogPriority, std::string>> lines;
    CLinkState link("Database", [&](LogPriority priority, const std::string& line) {
        lines.emplace_back(priority, line);
    });
    const auto start = CLinkState::Clock::now();
    link.Up(start);
    link.Up(start);
    link.Down("connection refused", start);
    link.Down("connection refused", start + std::chrono::seconds(1));
    link.Down("timeout", start + std::chrono::seconds(2));
    // The outage counts from the first Down at start, not the later ones, so recovery at 12 s
    // reports 12 s, and the Up at 13 s logs nothing.
    link.Up(start + std::chrono::seconds(12));
    link.Up(start + std::chrono::seconds(13));
    EXPECT_EQ(lines, (std::vector<std::pair<LogPriority, std::string>>{
                         {LogPriority::Info, "Database connected"},
                         {LogPriority::Error, "Database unavailable: connection refused"},
                         {LogPriority::Info, "Database available again after 12 s"}}));
}

}  // namespace
}  // namespace vantrel
