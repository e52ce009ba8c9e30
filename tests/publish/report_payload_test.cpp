// Report rows as payload items: the row's period in UTC, the report channels' names and units,
// numbers and nulls.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "publish/payload.h"
#include "report/report_frame.h"

namespace vantrel {
namespace {

TEST(ReportPayloadTest, ARowCarriesItsPeriodChannelsAndValues) {
    test::ScratchDataFolder folder;
    test::ReportRun run;
    RecorderSettings& settings = run.Edit();
    test::ClearReportChannels(settings);
    settings.CFG_REP.CH[0].CH_TYPE = ReportSource::Ai;
    settings.CFG_REP.CH[0].CH_NO = 2;
    settings.CFG_REP.CH[0].CH_MODE_D = DailyMode::Latest;
    settings.CFG_REP.CH[1].CH_TYPE = ReportSource::Oi;
    settings.CFG_REP.CH[1].CH_NO = 0;
    settings.CFG_REP.CH[1].CH_MODE_D = DailyMode::Latest;
    std::strcpy(settings.CFG_AI[2].NAME, "Flow");
    std::strcpy(settings.CFG_AI[2].UNIT, "m3/h");
    std::strcpy(settings.CFG_OI[0].NAME, "Total");
    std::strcpy(settings.CFG_OI[0].UNIT, "m3");
    run.Publish();
    std::vector<std::string> payloads;
    run.Worker().SetRowListener([&payloads](const ReportFrame& frame, int32_t row) {
        // Nine hours east of UTC: the row of 12:00..13:00 local starts at 03:00 UTC.
        payloads.push_back(ReportPayload("line-1", frame, row, 0, -540, 7));
    });
    run.StartAt(2026, 12, 14, 12, 0, 1);
    run.Feed(3600, [](RecordData& record, SampleEntry&) {
        record.ai[2] = 12.5;
        record.oi[0] = 3.0;
    });
    ASSERT_EQ(payloads.size(), 1u);
    std::string channels = R"({"id":"R1","name":"Flow","unit":"m3\/h"},)"
                           R"({"id":"R2","name":"Total","unit":"m3"})";
    std::string values = "12.500,3.000";
    for (int n = 3; n <= 16; ++n) {
        channels += R"(,{"id":"R)" + std::to_string(n) + R"(","name":"","unit":""})";
        values += ",null";
    }
    EXPECT_EQ(
        payloads[0],
        R"({"v":1,"recorder":"line-1","kind":"reports","items":[{"seq":7,)"
        R"("ts":"1970-01-01T00:00:00.000Z","report":"daily","period":"2026-12-14T03:00:00.000Z",)"
        R"("channels":[)" +
            channels + R"(],"values":[)" + values + "]}]}");
}

}  // namespace
}  // namespace vantrel
