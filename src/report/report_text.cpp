/*
 * Turns report cells and channel summaries into the text both report files show, and picks summary
 * labels by UI language. Summaries check for a source before checking the count, so a channel
 * without a source stays blank even when it has a count.
 */
#include "report/report_text.h"

#include "report/report_frame.h"

namespace vantrel {

std::string_view SummaryLabel(SummaryKind kind, UiLanguage language) {
    static constexpr std::string_view kEnglish[] = {"Sum", "Average", "Maximum", "Minimum"};
    static constexpr std::string_view kJapanese[] = {"合計", "平均", "最大", "最小"};
    const auto index = static_cast<size_t>(kind);
    // The index relies on SummaryKind's order matching both tables. Any language other than
    // English gets the Japanese labels.
    return language == UiLanguage::English ? kEnglish[index] : kJapanese[index];
}

std::string CellText(const ReportCell& cell) {
    switch (cell.state) {
        case CellState::Number:
            return FormatNumber(cell.number);
        case CellState::Text:
            return cell.text;
        case CellState::Missing:
            return std::string(kMissingText);
        case CellState::Empty:
            break;
    }
    return {};
}

std::string SummaryText(const ReportChannel& channel, SummaryKind kind) {
    if (!channel.HasSource()) {
        return {};
    }
    // A count of zero or less means no value reached the summaries, so they print as missing
    // rather than as their stored numbers.
    if (channel.count <= 0) {
        return std::string(kMissingText);
    }
    switch (kind) {
        case SummaryKind::Sum:
            return FormatNumber(channel.sum);
        case SummaryKind::Average:
            return FormatNumber(channel.average);
        case SummaryKind::Maximum:
            return FormatNumber(channel.maximum);
        case SummaryKind::Minimum:
            return FormatNumber(channel.minimum);
    }
    return {};
}

}  // namespace vantrel
