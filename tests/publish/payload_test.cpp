// The payload JSON: exact text for small fixtures, times, and batching of spooled messages.

#include "publish/payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"

namespace vantrel {
namespace {

// Times are UTC with three millisecond digits and a Z. The last two cases are 86400100 ms apart
// yet fall two calendar days apart, so the leap day between them is counted.
TEST(PayloadTest, UtcTimesHaveMillisecondsAndZ) {
    struct Case {
        int64_t utcMs;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1797206400100, "2026-12-14T00:00:00.100Z"},
        {951782399900, "2000-02-28T23:59:59.900Z"},
        {951868800000, "2000-03-01T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoUtcText(c.utcMs), c.text) << c.utcMs;
    }
}

TEST(PayloadTest, EventsCarryTheirChannelTypeMessageAndColour) {
    // Items take consecutive seqs starting from the given 41 and share one ts. The channel is the
    // type's prefix plus the index plus one, so AI index 2 is AI3 and OI index 15 is OI16, and
    // colours are six lowercase hex digits.
    const std::vector<RecordEvent> events = {
        {"High", 0xFF0000, kEventAiZone, 2},
        {"Door \"open\"", 0x00A0FF, kEventDiState, 0},
        {"Low", 0x000001, kEventOiZone, 15},
    };
    EXPECT_EQ(
        EventsPayload("line-1", events, 1797206400100, 41),
        R"({"v":1,"recorder":"line-1","kind":"events","items":[)"
        R"({"seq":41,"ts":"2026-12-14T00:00:00.100Z","channel":"AI3","type":"ai_zone","message":"High","colour":"#ff0000"},)"
        R"({"seq":42,"ts":"2026-12-14T00:00:00.100Z","channel":"DI1","type":"di_state","message":"Door \"open\"","colour":"#00a0ff"},)"
        R"({"seq":43,"ts":"2026-12-14T00:00:00.100Z","channel":"OI16","type":"oi_zone","message":"Low","colour":"#000001"}]})");
}

class SamplesPayloadTest : public ::testing::Test {
  protected:
    // Blanking every name and unit, then naming one AI, keeps the expected channel list short
    // enough to write out.
    void SetUp() override {
        SetDefaults(settings);
        for (auto& ai : settings.CFG_AI) {
            ai.NAME[0] = ai.UNIT[0] = '\0';
        }
        for (auto& di : settings.CFG_DI) {
            di.NAME[0] = '\0';
        }
        for (auto& oi : settings.CFG_OI) {
            oi.NAME[0] = oi.UNIT[0] = '\0';
        }
        for (auto& output : settings.CFG_DO) {
            output.NAME[0] = '\0';
        }
        std::strcpy(settings.CFG_AI[0].NAME, "Flow");
        std::strcpy(settings.CFG_AI[0].UNIT, "m3/h");
        record.settings = &settings;
        record.sample = &sample;
    }

    RecorderSettings settings{};
    SampleEntry sample{};
    RecordData record;
};

TEST_F(SamplesPayloadTest, ValuesFollowTheChannelListInEngineeringUnits) {
    record.ai[0] = 12.5;
    record.ai[1] = std::numeric_limits<double>::quiet_NaN();
    record.ai[15] = -3.25;
    record.di = {1, 0};
    record.oi[0] = std::numeric_limits<double>::infinity();
    record.oi[15] = 1e10;
    record.doState = {0, 1};
    // The values run AI1 to AI16, DI1 and DI2, OI1 to OI16, then DO1 and DO2, 36 in all. Reals
    // have three decimals, NaN and infinity become null, and digital states are bare integers.
    const std::string text = SamplesPayload("line-1", record, 1797206400100, 1201);

    // The JSON writer escapes "/" as it does in every answer of the recorder.
    std::string channels = R"({"id":"AI1","name":"Flow","unit":"m3\/h"})";
    for (int n = 2; n <= 16; ++n) {
        channels += R"(,{"id":"AI)" + std::to_string(n) + R"(","name":"","unit":""})";
    }
    channels += R"(,{"id":"DI1","name":"","unit":""},{"id":"DI2","name":"","unit":""})";
    for (int n = 1; n <= 16; ++n) {
        channels += R"(,{"id":"OI)" + std::to_string(n) + R"(","name":"","unit":""})";
    }
    channels += R"(,{"id":"DO1","name":"","unit":""},{"id":"DO2","name":"","unit":""})";
    const std::string values =
        "12.500,null,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,"
        "0.000,0.000,0.000,0.000,0.000,-3.250,"
        "1,0,"
        "null,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,"
        "0.000,0.000,0.000,0.000,0.000,10000000000.000,"
        "0,1";
    EXPECT_EQ(text, R"({"v":1,"recorder":"line-1","kind":"samples","channels":[)" + channels +
                        R"(],"items":[{"seq":1201,"ts":"2026-12-14T00:00:00.100Z","values":[)" +
                        values + "]}]}");
}

TEST_F(SamplesPayloadTest, MessagesWithTheSameHeaderMergeTheirItems) {
    // MergeItems appends the second message's items to first when the two share the same header.
    std::string first = SamplesPayload("line-1", record, 0, 1);
    const std::string second = SamplesPayload("line-1", record, 100, 2);
    ASSERT_TRUE(MergeItems(first, second));
    EXPECT_EQ(first.find(R"("seq":1,"ts":"1970-01-01T00:00:00.000Z")") != std::string::npos, true);
    const size_t header = first.find(R"("items":[)");
    EXPECT_EQ(first.substr(0, header), second.substr(0, header));
    EXPECT_NE(first.find(R"(]},{"seq":2,"ts":"1970-01-01T00:00:00.100Z")"), std::string::npos);
    // The merged text still closes its items array and its object.
    EXPECT_TRUE(first.ends_with("]}]}"));

    struct Refused {
        const char* name;
        std::string next;
    };
    // Changing AI1's unit changes the channel list of every payload built from here on, while
    // second was built before the change.
    std::strcpy(settings.CFG_AI[0].UNIT, "l/s");
    const std::vector<RecordEvent> events = {{"High", 0xFF0000, kEventAiZone, 0}};
    const Refused refused[] = {
        {"another channel list", SamplesPayload("line-1", record, 200, 3)},
        {"another recorder", SamplesPayload("line-2", record, 200, 3)},
        {"another kind", EventsPayload("line-1", events, 200, 3)},
        {"not a payload", "{}"},
    };
    for (const Refused& r : refused) {
        // A refused merge leaves the target message exactly as it was.
        std::string message = second;
        EXPECT_FALSE(MergeItems(message, r.next)) << r.name;
        EXPECT_EQ(message, second) << r.name;
    }
}

}  // namespace
}  // namespace vantrel
