/*
 * Sets each report's rows to its calendar period, using the month page offset for month reports
 * and the year page offset for year reports.
 */
#include "report/report_month_year.h"

namespace vantrel {

ReportMonth::ReportMonth(ReportFrame* year) : ReportFrame("Month", kMonthRowCapacity, year) {}

void ReportMonth::SetPeriod(const RowTime& t) {
    rows_ = MonthPeriod(t, Page().OFFSET, rowTimes_);
}

ReportYear::ReportYear() : ReportFrame("Year", kYearRows, nullptr) {}

void ReportYear::SetPeriod(const RowTime& t) {
    rows_ = YearPeriod(t, Page().OFFSET, rowTimes_);
}

}  // namespace vantrel
