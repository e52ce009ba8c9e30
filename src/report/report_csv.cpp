/*
 * Builds a report's CSV content as lines of fields, then writes them to disk. ReportCsvLines reads
 * the frame's settings, channels and row titles. It produces three header lines, one line per
 * stored row, one line per summary kind and a final empty line. WriteReportCsv converts each field
 * with Utf8ToCp932, feeds it to CCsvWrite, and closes the file on the last line.
 */
#include "report/report_csv.h"

#include "config/utf8_to_cp932.h"
#include "report/csv_write.h"
#include "report/report_frame.h"
#include "report/report_source.h"
#include "report/report_text.h"

namespace vantrel {

std::vector<CsvLine> ReportCsvLines(const ReportFrame& frame) {
    // Dereferenced without a check, so the frame must already hold settings; WriteFiles only calls
    // in once settings_ is set.
    const RecorderSettings& settings = *frame.Settings();
    const auto channels = frame.Channels();
    std::vector<CsvLine> lines;
    CsvLine names{QuoteCsvField(frame.CsvTitle())};
    CsvLine comments{QuoteCsvField(frame.PeriodText())};
    // The empty first field keeps each unit under its channel's column, since the other two header
    // lines start with the title and period.
    CsvLine units{""};
    for (size_t i = 0; i < channels.size(); ++i) {
        const ReportChannelTexts texts = SourceTexts(settings, static_cast<int32_t>(i));
        names.push_back(QuoteCsvField(texts.name));
        comments.push_back(QuoteCsvField(texts.comment));
        units.push_back(QuoteCsvField(texts.unit));
    }
    lines.push_back(std::move(names));
    lines.push_back(std::move(comments));
    lines.push_back(std::move(units));
    // Only the frame's current row count is written, not the full row capacity of the channels.
    for (int32_t row = 0; row < frame.Rows(); ++row) {
        CsvLine line{frame.RowTitle(row)};
        for (const ReportChannel& channel : channels) {
            // Numbers and the missing mark are the recorder's own; only a text may need quotes
            // or look like a formula.
            const ReportCell& cell = channel.rows[row];
            line.push_back(cell.state == CellState::Text ? QuoteCsvField(cell.text)
                                                         : CellText(cell));
        }
        lines.push_back(std::move(line));
    }
    for (SummaryKind kind : kSummaryKinds) {
        CsvLine line{std::string(SummaryLabel(kind, frame.Language()))};
        for (const ReportChannel& channel : channels) {
            line.push_back(SummaryText(channel, kind));
        }
        lines.push_back(std::move(line));
    }
    // This empty line adds no fields, so the file ends with a bare line end.
    lines.emplace_back();
    return lines;
}

void WriteReportCsv(const ReportFrame& frame, const std::string& baseName) {
    CCsvWrite csv;
    // When the file cannot be opened, nothing is written and the caller is not told.
    if (!csv.Open(baseName)) {
        return;
    }
    const std::vector<CsvLine> lines = ReportCsvLines(frame);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const std::string& field : lines[i]) {
            csv.AddField(Utf8ToCp932(field));
        }
        // The line list is never empty because it holds at least the three header lines, so the
        // last line is always reached and closes the file once.
        if (i + 1 < lines.size()) {
            csv.EndLine();
        } else {
            csv.EndLineAndClose();
        }
    }
}

}  // namespace vantrel
