#pragma once

#include <array>
#include <span>

#include "report/report_frame.h"
#include "report/report_hour_sample.h"

namespace vantrel {

// The daily report: one row per hour, rows after the start hour DAY OFFSET.
class ReportDay : public ReportFrame {
  public:
    explicit ReportDay(ReportFrame* month);

    void ApplySettings(const RecorderSettings& settings) override;
    int32_t RowIndexValue(int32_t row) const override;
    void SetPeriod(const RowTime& t) override;

    // Stores the hour that ends at t (minute and second 0) from the hour samples.
    void SetHour(const RowTime& t, std::span<const HourSample> samples);

  protected:
    const ReportPageSettings& Page() const override;
    std::string_view RowSuffix() const override;
    int32_t TimeFields() const override { return 4; }

  private:
    // Stores what ERROR MODE shows for an hour in error.
    void StoreError(size_t channel, int32_t row);

    // The last value that passed the checks, repeated by error mode PrevValue.
    std::array<ReportNumber, kReportChannelCount> lastAccepted_{};
};

}  // namespace vantrel
