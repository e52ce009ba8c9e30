#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "config/recorder_settings.h"
#include "report/report_day.h"
#include "report/report_hour_sample.h"
#include "report/report_month_year.h"
#include "sample/tick_record.h"

namespace vantrel {

class RecordData;

// The accumulator in front of the daily report: one accepted record per second, summed per
// report channel over the hour; each full hour becomes a row of the daily report.
class ReportHour {
  public:
    explicit ReportHour(UiLanguage language);
    ReportHour(const ReportHour&) = delete;
    ReportHour& operator=(const ReportHour&) = delete;
    virtual ~ReportHour();

    // One record per second (tick millisecond 0).
    void Add(const RecordData& record);
    // At stop: state files and report files of all three reports.
    void Flush();
    // Every row stored in any of the three reports goes to listener.
    void SetRowListener(ReportRowListener listener);
    // Row titles and summary labels of the files written from now on.
    void SetLanguage(UiLanguage language);

    const ReportDay& Day() const { return day_; }
    const ReportMonth& Month() const { return month_; }
    const ReportYear& Year() const { return year_; }
    std::span<const HourSample> Samples() const { return samples_; }

  private:
    void ApplySettings(const RecorderSettings& settings);
    void ResetSamples();

    std::array<HourSample, kReportChannelCount> samples_{};
    ReportYear year_;
    ReportMonth month_{&year_};
    ReportDay day_{&month_};
    // A private copy: the reports keep referring to it after newer settings were published.
    std::unique_ptr<const RecorderSettings> settings_;
    bool hasPrevious_ = false;
    TickRecord previous_;
    ReportRowListener rowListener_;
};

}  // namespace vantrel
