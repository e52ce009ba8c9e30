#include "engine/record_workers.h"

#include "api/alarm_ack_api.h"
#include "api/oi_use_api.h"
#include "api/report_api.h"
#include "api/trend_api.h"
#include "api/trend_range_api.h"
#include "report/record_report.h"
#include "trend/record_trend.h"

namespace vantrel {

// Every record goes to the trend worker first, then to the report worker.
RecordWorkerList MakeRecordWorkers(CRamfile& routes) {
    auto trend = std::make_unique<CRecordTrend>();
    auto report = std::make_unique<CRecordReport>();
    RegisterTrendApi(routes, *trend);
    RegisterTrendRangeApi(routes);
    RegisterAlarmAckApi(routes, *trend);
    RegisterOiUseApi(routes, *trend);
    RegisterReportRoutes(routes, report.get());
    RecordWorkerList workers;
    workers.push_back(std::move(trend));
    workers.push_back(std::move(report));
    return workers;
}

}  // namespace vantrel
