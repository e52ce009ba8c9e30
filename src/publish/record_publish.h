#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "publish/publish_settings.h"
#include "publish/publisher.h"
#include "publish/spool.h"
#include "record/record_worker.h"

namespace vantrel {

class ReportFrame;

// The publishing worker: on the record thread it only appends to the spool (samples at the
// chosen rate, the record's events, the report rows it is told of); its publisher thread sends
// the spool to the broker.
class CRecordPublish : public CRecordWorker {
  public:
    // biasMinutes: the clock's standard bias (UTC minus local standard time), which turns a
    // tick's time value back into UTC. link: null for the libmosquitto link of the settings.
    CRecordPublish(const PublishSettings& settings, int32_t biasMinutes,
                   std::unique_ptr<CPublishLink> link = nullptr, CPublisher::Clock clock = nullptr);
    ~CRecordPublish() override;

    void OnRecord(const RecordData& record) override;
    // Starts the publisher thread.
    void OnStart() override;
    void OnStop() override;
    // A report row was stored (the report worker's listener, on the record thread).
    void OnReportRow(const ReportFrame& frame, int32_t row);

    PublishStatus Status() const { return publisher_->Status(); }
    bool PasswordSet() const { return !settings_.password.empty(); }
    const std::string& Recorder() const { return settings_.recorder; }

  private:
    const PublishSettings settings_;
    const int32_t biasMinutes_;
    const CPublisher::Clock clock_;
    const std::string samplesTopic_;
    const std::string eventsTopic_;
    const std::string reportsTopic_;
    CSpool spool_;
    bool spoolOpen_ = false;
    std::unique_ptr<CPublisher> publisher_;
};

// UTC milliseconds since 1970 of the system clock.
int64_t SystemUtcMs();

}  // namespace vantrel
