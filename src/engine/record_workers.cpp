#include "engine/record_workers.h"

#include "api/alarm_ack_api.h"
#include "api/oi_use_api.h"
#include "api/publish_api.h"
#include "api/report_api.h"
#include "api/trend_api.h"
#include "api/trend_range_api.h"
#include "publish/record_publish.h"
#include "report/record_report.h"
#include "storage/log.h"
#include "trend/record_trend.h"

namespace vantrel {
namespace {

// The publisher of publish.conf and the override, or null when publishing is off or its
// settings cannot be used (logged).
std::unique_ptr<CRecordPublish> MakePublisher(const PublishOptions& options) {
    PublishSettings settings;
    LoadPublishSettings(settings);
    if (!options.urlOverride.empty()) {
        settings.url = options.urlOverride;
        settings.enabled = true;
    }
    if (!settings.enabled) {
        return nullptr;
    }
    const std::string fault = PublishSettingsFault(settings);
    if (!fault.empty()) {
        Log("ERROR: " + std::string(kPublishSettingsFile) + " (" + fault + ")");
        return nullptr;
    }
    return std::make_unique<CRecordPublish>(settings, options.biasMinutes);
}

}  // namespace

// Every record goes to the trend worker first, then to the report worker, then to the
// publisher.
RecordWorkerList MakeRecordWorkers(CRamfile& routes, const PublishOptions& publish) {
    auto trend = std::make_unique<CRecordTrend>();
    auto report = std::make_unique<CRecordReport>();
    auto publisher = MakePublisher(publish);
    RegisterTrendApi(routes, *trend);
    RegisterTrendRangeApi(routes);
    RegisterAlarmAckApi(routes, *trend);
    RegisterOiUseApi(routes, *trend);
    RegisterReportRoutes(routes, report.get());
    RegisterPublishApi(routes, publisher.get());
    if (publisher) {
        report->SetRowListener([target = publisher.get()](const ReportFrame& frame, int32_t row) {
            target->OnReportRow(frame, row);
        });
    }
    RecordWorkerList workers;
    workers.push_back(std::move(trend));
    workers.push_back(std::move(report));
    if (publisher) {
        workers.push_back(std::move(publisher));
    }
    return workers;
}

}  // namespace vantrel
