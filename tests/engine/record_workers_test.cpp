#include "engine/record_workers.h"

#include <gtest/gtest.h>

#include "../storage/storage_fixture.h"
#include "publish/publish_settings.h"
#include "publish/record_publish.h"
#include "report/record_report.h"
#include "trend/record_trend.h"
#include "web/ramfile.h"

namespace vantrel::test {
namespace {

using RecordWorkersTest = StorageTest;

// The trend worker sees each record before the report worker, and both answer the web.
TEST_F(RecordWorkersTest, TrendThenReportEachWithItsRoutes) {
    CRamfile routes;
    const RecordWorkerList workers = MakeRecordWorkers(routes);
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_NE(dynamic_cast<CRecordTrend*>(workers[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CRecordReport*>(workers[1].get()), nullptr);
    for (const char* request :
         {"/trend.json", "/over_view.json", "/report_dir.json?s1=2024", "/report_file.json"}) {
        EXPECT_GE(routes.Find(request), 0) << request;
    }
}

std::string StatusAnswer(CRamfile& routes) {
    char answer[4096] = {};
    const int32_t length = routes.Get("/publish_status.json", answer, sizeof answer);
    return std::string(answer, length > 0 ? static_cast<size_t>(length) : 0);
}

// Publishing is off without publish.conf and --publish: nothing changes but a status route.
TEST_F(RecordWorkersTest, ThePublisherComesLastAndOnlyWhenPublishingIsOn) {
    struct Case {
        const char* name;
        const char* file;  // publish.conf, or null for none
        const char* urlOverride;
        bool publishing;
    };
    const Case cases[] = {
        {"no file", nullptr, "", false},
        {"file off", "enabled = off\nurl = mqtt://b\n", "", false},
        {"file on", "enabled = on\nurl = mqtt://127.0.0.1:1\npassword = s3cret\n", "", true},
        {"override", nullptr, "mqtt://127.0.0.1:1", true},
        {"override of a file that is off", "enabled = off\n", "mqtt://127.0.0.1:1", true},
        {"unusable URL", "enabled = on\nurl = http://b\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder_ + "publish.conf");
        if (c.file != nullptr) {
            WriteText(folder_ + "publish.conf", c.file);
        }
        CRamfile routes;
        const RecordWorkerList workers = MakeRecordWorkers(routes, {c.urlOverride, 0});
        ASSERT_EQ(workers.size(), c.publishing ? 3u : 2u);
        const std::string status = StatusAnswer(routes);
        if (!c.publishing) {
            EXPECT_EQ(status, R"({"state":"off"})");
            continue;
        }
        EXPECT_NE(dynamic_cast<CRecordPublish*>(workers[2].get()), nullptr);
        EXPECT_NE(status.find(R"("broker":"mqtt:\/\/127.0.0.1:1")"), std::string::npos) << status;
        EXPECT_NE(status.find(R"("spoolMessages":0,"spoolBytes":0,"oldestAgeSeconds":0)"),
                  std::string::npos)
            << status;
        EXPECT_EQ(status.find("s3cret"), std::string::npos) << status;
    }
    EXPECT_NE(ReadText(folder_ + "Log.txt").find("ERROR: publish.conf (broker URL \"http://b\""),
              std::string::npos);
}

}  // namespace
}  // namespace vantrel::test
