/*
 * Checks the search over stored trend files by time range. SetUp writes copies of one TRD file
 * under day-level and month-level folders, along with a hidden file, a text file and a .TRD file
 * whose content is not a TRD. TrdFilesInRange is checked for which files it picks, and
 * TrendRangeJson for answering one file per request with the cursor of the next.
 */
#include "api/trend_range_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trd_fixture.h"
#include "trend_test_support.h"

namespace vantrel::test {
namespace {

// 1 MiB, the answer buffer given to TrendRangeJson.
constexpr int32_t kCapacity = 1 << 20;

// Stored files around 1 May 2024, at day level (rates up to 5 s) and at month level.
class TrendRangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TrdFixture fixture;
        fixture.pens = {{0, 1, 1, "AI1", 0}};
        fixture.lines = {{0, {1}}, {1, {2}}};
        for (const char* path : {
                 "TREND/2024/04/30/20240430100000000.TRD",
                 "TREND/2024/04/30/20240430230000000.TRD",
                 "TREND/2024/05/01/20240501000000000S.TRD",
                 "TREND/2024/05/01/20240501120000000.TRD",
                 "TREND/2024/05/02/20240502000000000.TRD",
                 "TREND/2024/06/20240601000000000.TRD",
                 "TREND/2024/05/01/.20240501130000000.TRD",
             }) {
            WriteBytes(folder, path, fixture.Build());
        }
        // A name without .TRD, which is never picked.
        WriteBytes(folder, "TREND/2024/05/01/notes.txt", {'x'});
        // Picked by name but unreadable as a TRD, so its answer carries Trd null.
        WriteBytes(folder, "TREND/2024/05/01/20240501180000000.TRD",
                   {'n', 'o', 't', ' ', 'T', 'R', 'D'});
    }

    std::string Answer(const std::string& query) {
        std::vector<char> buffer(kCapacity);
        const std::string request = "/trend_range.json?" + query;
        const int32_t length = TrendRangeJson(request.c_str(), buffer.data(), kCapacity, nullptr);
        // A negative length means the request was refused.
        return length < 0 ? "dropped" : std::string(buffer.data(), static_cast<size_t>(length));
    }

    ScratchDataFolder folder;
};

TEST_F(TrendRangeTest, FindsTheFilesThatStartInTheRangeAndTheOneRunningIntoIt) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> names;
    };
    // The 1 May range also takes the 23:00 file of 30 April, which runs into it, but not the 10:00
    // one. The S suffix is accepted and the hidden file is skipped. In June, the 2 May file runs
    // into the month-level file.
    const Case cases[] = {
        {"20240501000000000",
         "20240501235959999",
         {"20240430230000000.TRD", "20240501000000000S.TRD", "20240501120000000.TRD",
          "20240501180000000.TRD"}},
        {"20240430235000000", "20240430235900000", {"20240430230000000.TRD"}},
        {"20240301000000000", "20240302000000000", {}},
        {"20240601000000000",
         "20240630000000000",
         {"20240502000000000.TRD", "20240601000000000.TRD"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const StoredTrdFile& file : TrdFilesInRange(c.from, c.to)) {
            names.push_back(file.name);
        }
        EXPECT_EQ(names, c.names) << c.from << " to " << c.to;
    }
    // From equal to to is accepted; the month-level file has only two levels.
    const auto monthLevel = TrdFilesInRange("20240601000000000", "20240601000000000");
    ASSERT_EQ(monthLevel.size(), 2u);
    EXPECT_EQ(monthLevel[1].levels, (std::vector<std::string>{"2024", "06"}));
}

TEST_F(TrendRangeTest, AnswersOneFilePerRequestWithTheCursorOfTheNext) {
    const std::string range = "from=20240501000000000&to=20240501235959999";
    const std::string first = Answer(range);
    const std::string head =
        "{\"Count\":4,\"Cursor\":0,\"Next\":1,\"Levels\":[\"2024\",\"04\",\"30\"],\"File\":"
        "\"20240430230000000.TRD\",\"Trd\":{";
    EXPECT_EQ(first.substr(0, head.size()), head);
    EXPECT_NE(first.find("\"sample_num\":2"), std::string::npos);
    EXPECT_EQ(first.back(), '}');
    EXPECT_NE(Answer(range + "&cursor=2").find("\"Next\":3,"), std::string::npos);
    // A file that cannot be read is named, without its content, and the walk goes on.
    EXPECT_EQ(Answer(range + "&cursor=3"),
              "{\"Count\":4,\"Cursor\":3,\"Next\":-1,\"Levels\":[\"2024\",\"05\",\"01\"],\"File\":"
              "\"20240501180000000.TRD\",\"Trd\":null}");
    // A cursor past the last file answers only the counts, with Next -1.
    EXPECT_EQ(Answer(range + "&cursor=4"), "{\"Count\":4,\"Cursor\":4,\"Next\":-1}");
    EXPECT_EQ(Answer("from=20240301000000000&to=20240302000000000"),
              "{\"Count\":0,\"Cursor\":0,\"Next\":-1}");
}

TEST_F(TrendRangeTest, RefusesRangesThatAreNotTwoTimesInOrder) {
    // Refused: a missing end, 16 digits, a non-digit, month 13, and from after to.
    for (const char* query : {
             "from=20240501000000000",
             "to=20240501000000000",
             "from=2024050100000000&to=20240501000000000",
             "from=20240501000000000&to=2024050100000000x",
             "from=20241301000000000&to=20241302000000000",
             "from=20240502000000000&to=20240501000000000",
         }) {
        EXPECT_EQ(Answer(query), "dropped") << query;
    }
}

}  // namespace
}  // namespace vantrel::test
