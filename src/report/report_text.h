#pragma once

#include <array>
#include <string>
#include <string_view>

#include "report/report_channel.h"
#include "storage/user_profile.h"

namespace vantrel {

class ReportFrame;

// The four summary lines of a report, in file order.
enum class SummaryKind : int32_t { Sum, Average, Maximum, Minimum };
inline constexpr std::array<SummaryKind, 4> kSummaryKinds = {
    SummaryKind::Sum, SummaryKind::Average, SummaryKind::Maximum, SummaryKind::Minimum};

// "Sum", "Average", "Maximum", "Minimum" in English, "合計", "平均", "最大", "最小" otherwise.
std::string_view SummaryLabel(SummaryKind kind, UiLanguage language);

// A cell as both files show it: the number, the text, "--------" when missing, "" when empty.
std::string CellText(const ReportCell& cell);

// A channel's summary value: the number when it holds values, "--------" when it has a source
// but no value, "" without a source.
std::string SummaryText(const ReportChannel& channel, SummaryKind kind);

}  // namespace vantrel
