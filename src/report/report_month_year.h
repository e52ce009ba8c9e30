#pragma once

#include "report/report_frame.h"

namespace vantrel {

// The monthly report: one row per day from day MON OFFSET + 1.
class ReportMonth : public ReportFrame {
  public:
    explicit ReportMonth(ReportFrame* year);

    int32_t RowIndexValue(int32_t row) const override { return rowTimes_[row].day; }
    void SetPeriod(const RowTime& t) override;

  protected:
    const ReportPageSettings& Page() const override { return settings_->CFG_REP.COM.MON; }
    std::string_view RowSuffix() const override { return "日"; }
    int32_t TimeFields() const override { return 3; }
};

// The yearly report: one row per month from month YEAR OFFSET + 1.
class ReportYear : public ReportFrame {
  public:
    ReportYear();

    int32_t RowIndexValue(int32_t row) const override { return rowTimes_[row].month; }
    void SetPeriod(const RowTime& t) override;

  protected:
    const ReportPageSettings& Page() const override { return settings_->CFG_REP.COM.YEAR; }
    std::string_view RowSuffix() const override { return "月"; }
    int32_t TimeFields() const override { return 2; }
};

}  // namespace vantrel
