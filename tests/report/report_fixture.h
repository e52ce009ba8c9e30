#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../storage/storage_fixture.h"
#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "report/record_report.h"
#include "sample/sample_entry.h"

namespace vantrel::test {

// Fills a record's channel values for the second it is taken at.
using ValueSetter = std::function<void(RecordData& record, SampleEntry& sample)>;

// Drives a report worker with records one simulated second apart, as the record thread hands
// them over at tick millisecond 0. Local time is taken as UTC (bias 0).
class ReportRun {
  public:
    explicit ReportRun(UiLanguage language = UiLanguage::English);

    // Settings to edit; Publish stamps the check values and hands them to the next records.
    RecorderSettings& Edit() { return *draft_; }
    void Publish();

    // The next record is taken at this local time.
    void StartAt(int year, int month, int day, int hour, int minute, int second);
    // count records, one per second; setter (if any) fills each.
    void Feed(int64_t count, const ValueSetter& setter = {});
    // Lets seconds pass without records (a gap).
    void Skip(int64_t seconds) { nextSeconds_ += seconds; }
    // A new worker on the same data folder, as after a program restart (Stop the old one first
    // for an orderly stop).
    void Restart();
    void Stop() { worker_->OnStop(); }

    CRecordReport& Worker() { return *worker_; }
    const ReportHour& Hour() const { return worker_->Hour(); }
    SampleEntry& Sample() { return sample_; }
    RecordData& Record() { return record_; }
    int64_t NextSeconds() const { return nextSeconds_; }

  private:
    UiLanguage language_;
    std::unique_ptr<RecorderSettings> draft_;
    std::unique_ptr<RecorderSettings> published_;
    SampleEntry sample_;
    RecordData record_;
    std::unique_ptr<CRecordReport> worker_;
    int64_t nextSeconds_ = 0;
};

// Settings with every report channel `None` except those the test sets.
void ClearReportChannels(RecorderSettings& settings);

}  // namespace vantrel::test
