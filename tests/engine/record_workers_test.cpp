#include "engine/record_workers.h"

#include <gtest/gtest.h>

#include "../storage/storage_fixture.h"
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

}  // namespace
}  // namespace vantrel::test
