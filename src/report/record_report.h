#pragma once

#include "record/record_worker.h"
#include "report/report_hour.h"

namespace vantrel {

// The report worker: daily, monthly and yearly reports from one record per second, with their
// state files, CSV and JSON files.
class CRecordReport : public CRecordWorker {
  public:
    // Row titles and summary labels follow the user's language (UserLanguage()), also when it is
    // switched while the worker runs.
    CRecordReport();
    // Row titles and summary labels in this language only.
    explicit CRecordReport(UiLanguage language);

    void OnRecord(const RecordData& record) override;
    void OnStart() override {}
    void OnStop() override;

    const ReportHour& Hour() const { return hour_; }
    void SetRowListener(ReportRowListener listener) { hour_.SetRowListener(std::move(listener)); }

  private:
    bool followsUser_ = false;
    ReportHour hour_;
};

}  // namespace vantrel
