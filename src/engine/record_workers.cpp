#include "engine/record_workers.h"

#include "api/alarm_ack_api.h"
#include "api/oi_use_api.h"
#include "api/publish_api.h"
#include "api/report_api.h"
#include "api/trend_api.h"
#include "api/trend_range_api.h"
#include "publish/publish_held.h"
#include "publish/record_publish.h"
#include "report/record_report.h"
#include "storage/log.h"
#include "trend/record_trend.h"

namespace vantrel {
namespace {

// The publisher of publish.conf and the override, or null: when publishing is off, or when
// its settings cannot be used, with the reason in fault (logged).
std::unique_ptr<CRecordPublish> MakePublisher(const PublishOptions& options, std::string& fault) {
    PublishSettings settings;
    if (!LoadPublishSettings(settings, fault)) {
        return nullptr;
    }
    if (!options.urlOverride.empty()) {
        settings.url = options.urlOverride;
        settings.enabled = true;
    }
    if (!settings.enabled) {
        return nullptr;
    }
    const std::string unusable = PublishSettingsFault(settings);
    if (!unusable.empty()) {
        fault = std::string(kPublishSettingsFile) + " (" + unusable + ")";
        Log("ERROR: " + fault);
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
    std::string publishFault;
    auto publisher = MakePublisher(publish, publishFault);
    auto held = publishFault.empty() ? nullptr : std::make_unique<CPublishHeld>(publishFault);
    RegisterTrendApi(routes, *trend);
    RegisterTrendRangeApi(routes);
    RegisterAlarmAckApi(routes, *trend);
    RegisterOiUseApi(routes, *trend);
    RegisterReportRoutes(routes, report.get());
    if (held) {
        RegisterPublishApi(routes, *held);
    } else {
        RegisterPublishApi(routes, publisher.get());
    }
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
    } else if (held) {
        workers.push_back(std::move(held));
    }
    return workers;
}

}  // namespace vantrel
