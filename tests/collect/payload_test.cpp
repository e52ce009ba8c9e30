/*
 * Tests ParsePayload, which turns one JSON message of samples, events or reports into a Payload or
 * refuses it whole with a PayloadError, along with CheckTopic and IsUtcTimestamp. Samples wraps
 * one item in an otherwise valid samples message, so each refused case differs from a good message
 * in one place. The parametrised suite pairs each such message with the error it must give.
 */
#include "collect/payload.h"

#include <gtest/gtest.h>

#include <string>

#include "collect/iso_time.h"

namespace vantrel {
namespace {

// Builds a samples message around one item, so each case changes only what it is about.
std::string Samples(const std::string& item,
                    const std::string& channels = R"([{"id":"AI1","name":"Flow","unit":"m3/h"},)"
                                                  R"({"id":"DI1","name":"Door","unit":""}])") {
    // With the default two channels, every item must carry exactly two values.
    return R"({"v":1,"recorder":"line-1","kind":"samples","channels":)" + channels +
           R"(,"items":[)" + item + "]}";
}

// A valid item: seq 7, a time with milliseconds, and a number and a null for the two channels.
const std::string kGoodItem = R"({"seq":7,"ts":"2026-12-14T00:00:00.100Z","values":[0.1,null]})";

TEST(PayloadTest, ReadsSamplesWithNullsAndExactNumbers) {
    Payload payload;
    // The second item carries the largest int64 seq and -1e-300, both of which must come back
    // exactly.
    ASSERT_EQ(ParsePayload(Samples(kGoodItem + "," +
                                   R"({"seq":9223372036854775807,"ts":"2026-12-14T00:00:00Z",)"
                                   R"("values":[-1e-300,1]})"),
                           payload),
              PayloadError::None);
    EXPECT_EQ(payload.recorder, "line-1");
    ASSERT_EQ(payload.channels.size(), 2u);
    EXPECT_EQ(payload.channels[0], (ChannelInfo{"AI1", "Flow", "m3/h"}));
    ASSERT_EQ(payload.samples.size(), 2u);
    EXPECT_EQ(payload.samples[0].seq, 7);
    // Exact comparison: the parsed number must be the same double as the literal 0.1.
    EXPECT_EQ(payload.samples[0].values[0], 0.1);
    EXPECT_FALSE(payload.samples[0].values[1].has_value());
    EXPECT_EQ(payload.samples[1].seq, INT64_MAX);
    EXPECT_EQ(payload.samples[1].values[0], -1e-300);
    EXPECT_EQ(payload.ItemCount(), 2u);
}

TEST(PayloadTest, ReadsEventsAndKeepsReportRowsWhole) {
    Payload events;
    ASSERT_EQ(ParsePayload(R"({"v":1,"recorder":"r","kind":"events","items":[{"seq":3,)"
                           R"("ts":"2026-12-14T00:00:00.300Z","channel":"AI3","type":"ai_zone",)"
                           R"("message":"High \u00e9","colour":"#ff0000"}]})",
                           events),
              PayloadError::None);
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].message, "High \xc3\xa9");
    EXPECT_EQ(events.events[0].colour, "#ff0000");

    Payload reports;
    ASSERT_EQ(ParsePayload(R"({"v":1,"recorder":"r","kind":"reports","items":[{"seq":4,)"
                           R"("ts":"2026-12-14T00:00:00Z","report":"daily",)"
                           R"("period":"2026-12-14T13:00:00Z","values":[1.5,null]}]})",
                           reports),
              PayloadError::None);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].report, "daily");
    // The report row keeps the whole item as its JSON text, seq, ts and report included, while the
    // report name is also read into its own field.
    EXPECT_EQ(reports.reports[0].data, R"({"seq":4,"ts":"2026-12-14T00:00:00Z","report":"daily",)"
                                       R"("period":"2026-12-14T13:00:00Z","values":[1.5,null]})");
}

// One message to refuse: a label printed on failure, the text, and the single error expected.
struct RefusedCase {
    const char* what;
    std::string text;
    PayloadError error;
};

// Each parameter is a message that ParsePayload must refuse as a whole, with exactly the error
// given.
class PayloadRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(PayloadRefusedTest, RefusesTheWholeMessage) {
    Payload payload;
    EXPECT_EQ(ParsePayload(GetParam().text, payload), GetParam().error) << GetParam().what;
}

// Test names are the case indices, as gtest names cannot contain the spaces in the labels. The
// cases run from JSON syntax through header fields to items. The truncated case cuts the good
// message after 60 characters, and the invalid UTF-8 case puts a 0xff byte at character 40.
// 9223372036854775808 is one past the largest int64, and a NUL, whether in the recorder or deep
// inside a report row, is refused as a lone surrogate escape is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadRefusedTest,
    testing::Values(
        RefusedCase{"truncated", Samples(kGoodItem).substr(0, 60), PayloadError::NotJson},
        RefusedCase{"trailing text", Samples(kGoodItem) + "x", PayloadError::NotJson},
        RefusedCase{"invalid UTF-8", Samples(kGoodItem).replace(40, 1, "\xff"),
                    PayloadError::NotJson},
        RefusedCase{"number beyond double",
                    Samples(R"({"seq":1,"ts":"2026-12-14T00:00:00Z",)"
                            R"("values":[1e400,0]})"),
                    PayloadError::NotJson},
        RefusedCase{"array root", "[1]", PayloadError::NotObject},
        RefusedCase{"version 2", R"({"v":2,"recorder":"r","kind":"events","items":[]})",
                    PayloadError::Version},
        RefusedCase{"recorder with a wildcard",
                    R"({"v":1,"recorder":"a+b","kind":"events","items":[]})",
                    PayloadError::Recorder},
        RefusedCase{"recorder with NUL",
                    R"({"v":1,"recorder":"a\u0000","kind":"events","items":[]})",
                    PayloadError::Recorder},
        RefusedCase{"unknown kind", R"({"v":1,"recorder":"r","kind":"trend","items":[]})",
                    PayloadError::Kind},
        RefusedCase{"samples without channels",
                    R"({"v":1,"recorder":"r","kind":"samples","items":[]})",
                    PayloadError::Channels},
        RefusedCase{"channel without unit", Samples(kGoodItem, R"([{"id":"AI1","name":"F"}])"),
                    PayloadError::Channels},
        RefusedCase{"no items", Samples(""), PayloadError::Items},
        RefusedCase{"seq zero", Samples(R"({"seq":0,"ts":"2026-12-14T00:00:00Z","values":[1,0]})"),
                    PayloadError::Seq},
        RefusedCase{"seq as a fraction",
                    Samples(R"({"seq":1.5,"ts":"2026-12-14T00:00:00Z","values":[1,0]})"),
                    PayloadError::Seq},
        RefusedCase{"seq beyond bigint",
                    Samples(R"({"seq":9223372036854775808,"ts":"2026-12-14T00:00:00Z",)"
                            R"("values":[1,0]})"),
                    PayloadError::Seq},
        RefusedCase{"ts without zone",
                    Samples(R"({"seq":1,"ts":"2026-12-14T00:00:00","values":[1,0]})"),
                    PayloadError::Time},
        RefusedCase{"fewer values than channels",
                    Samples(R"({"seq":1,"ts":"2026-12-14T00:00:00Z","values":[1]})"),
                    PayloadError::Values},
        RefusedCase{"value as text",
                    Samples(R"({"seq":1,"ts":"2026-12-14T00:00:00Z","values":[1,"0"]})"),
                    PayloadError::Values},
        RefusedCase{"event without colour",
                    R"({"v":1,"recorder":"r","kind":"events","items":[{"seq":1,)"
                    R"("ts":"2026-12-14T00:00:00Z","channel":"AI1","type":"t","message":"m"}]})",
                    PayloadError::Field},
        RefusedCase{"lone surrogate escape",
                    R"({"v":1,"recorder":"r","kind":"events","items":[{"seq":1,)"
                    R"("ts":"2026-12-14T00:00:00Z","channel":"\udc00","type":"t","message":"m",)"
                    R"("colour":"c"}]})",
                    PayloadError::Field},
        RefusedCase{"report row with NUL deep inside",
                    R"({"v":1,"recorder":"r","kind":"reports","items":[{"seq":1,)"
                    R"("ts":"2026-12-14T00:00:00Z","report":"daily","x":[{"y":"\u0000"}]}]})",
                    PayloadError::Field}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::to_string(param.index); });

TEST(PayloadTest, TopicMustNameTheRecorderAndKind) {
    Payload payload;
    ASSERT_EQ(ParsePayload(Samples(kGoodItem), payload), PayloadError::None);
    // A topic passes only as the configured prefix, then the payload's recorder, then its kind;
    // another recorder, kind or prefix gives Topic.
    EXPECT_EQ(CheckTopic("plant/a/line-1/samples", "plant/a", payload), PayloadError::None);
    EXPECT_EQ(CheckTopic("plant/a/line-2/samples", "plant/a", payload), PayloadError::Topic);
    EXPECT_EQ(CheckTopic("plant/a/line-1/events", "plant/a", payload), PayloadError::Topic);
    EXPECT_EQ(CheckTopic("vantrel/line-1/samples", "plant/a", payload), PayloadError::Topic);
}

// Valid means date, T, time, an optional fraction of one to six digits and a final Z, on a date
// that exists. That allows 29 February only in a leap year and rules out hour 24, minute 60, month
// 13 and year 0000. A space for T or an offset instead of Z fails.
TEST(IsoTimeTest, AcceptsOnlyRealUtcTimes) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2026-12-14T00:00:00.100Z", true},    {"2028-02-29T23:59:59Z", true},
        {"2026-12-14T00:00:00.123456Z", true}, {"2026-02-29T00:00:00Z", false},
        {"2026-12-14T24:00:00Z", false},       {"2026-12-14T00:60:00Z", false},
        {"2026-13-01T00:00:00Z", false},       {"0000-01-01T00:00:00Z", false},
        {"2026-12-14T00:00:00.Z", false},      {"2026-12-14T00:00:00.1234567Z", false},
        {"2026-12-14 00:00:00Z", false},       {"2026-12-14T00:00:00+01:00", false},
        {"2026-12-1T00:00:00.1Z", false},      {"Z", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtcTimestamp(c.text), c.valid) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
