/*
 * Renders a report as JSON into a fixed-size buffer through CJson and writes it to a file. The
 * header carries title, period, channel count, row count and type, followed by TimeIndex from
 * RowIndexValue. Then comes one object per channel with its texts, its cell texts as Data and four
 * summary strings. A failed render gives an empty string, and then no file is written.
 */
#include "report/report_json.h"

#include <memory>

#include "json/json.h"
#include "report/report_frame.h"
#include "report/report_source.h"
#include "report/report_text.h"
#include "storage/storage.h"

namespace vantrel {
namespace {

// Indexed by the integer value of SummaryKind, so this order must follow that enum.
constexpr std::string_view kSummaryKeys[] = {"Sum", "Average", "Max", "Min"};

}  // namespace

std::string ReportJsonText(const ReportFrame& frame) {
    // The buffer is left uninitialised; only the length that End reports is read back from it.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kReportJsonBufferBytes);
    CJson json(buffer.get(), kReportJsonBufferBytes);
    const RecorderSettings& settings = *frame.Settings();
    json.Begin();
    json.AddString("Title", frame.JsonTitle());
    json.AddString("TimeTitle", frame.PeriodText());
    json.AddInt("Chs", kReportChannelCount);
    json.AddInt("Count", frame.Rows());
    json.AddString("Type", frame.Name());
    json.OpenArray("TimeIndex");
    for (int32_t row = 0; row < frame.Rows(); ++row) {
        json.AddIntElement(frame.RowIndexValue(row));
    }
    json.CloseArray();
    json.OpenArray("Channel");
    const auto channels = frame.Channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        const ReportChannel& channel = channels[i];
        const ReportChannelTexts texts = SourceTexts(settings, static_cast<int32_t>(i));
        json.OpenElement();
        json.AddString("Name", texts.name);
        json.AddString("Comment", texts.comment);
        json.AddString("Unit", texts.unit);
        json.OpenArray("Data");
        for (int32_t row = 0; row < frame.Rows(); ++row) {
            // Every cell goes through CellText, text cells included; only the CSV quotes text
            // cells.
            json.AddElement(CellText(channel.rows[row]));
        }
        json.CloseArray();
        for (SummaryKind kind : kSummaryKinds) {
            json.AddString(kSummaryKeys[static_cast<size_t>(kind)], SummaryText(channel, kind));
        }
        json.CloseObject();
    }
    json.CloseArray();
    const int32_t length = json.End();
    // A negative length counts as a failed render and yields an empty string.
    return length < 0 ? std::string() : std::string(buffer.get(), static_cast<size_t>(length));
}

void WriteReportJson(const ReportFrame& frame, const std::string& name) {
    const std::string text = ReportJsonText(frame);
    // On a failed render the file from an earlier write stays as it was.
    if (!text.empty()) {
        WriteWholeFile(name, text.data(), static_cast<int64_t>(text.size()));
    }
}

}  // namespace vantrel
