/*
 * Holds the machinery shared by the daily, monthly and yearly reports, which are chained child to
 * parent. Rows arrive through the daily SetHour or through SetFromChild. Each row is matched by
 * row time at the report's TimeFields precision; a miss closes the period and opens a new one. The
 * row is then stored, the listener told, the state file saved and the CSV and JSON rewritten. A
 * completed report hands its channels to the parent, and ApplySettings and Flush walk the same
 * chain upward. settings_ stays null until the first ApplySettings, and most steps do nothing
 * until then.
 */
#include "report/report_frame.h"

#include <cstdio>

#include "report/report_csv.h"
#include "report/report_json.h"
#include "report/report_source.h"
#include "report/report_state.h"
#include "storage/storage.h"

namespace vantrel {

ReportFrame::ReportFrame(std::string reportName, int32_t capacity, ReportFrame* parentReport)
    : name_(std::move(reportName)),
      rowCapacity_(capacity),
      rows_(capacity),
      channels_(kReportChannelCount, ReportChannel(capacity)),
      parent_(parentReport) {}

ReportFrame::~ReportFrame() = default;

void ReportFrame::Reset(bool removeState) {
    for (ReportChannel& channel : channels_) {
        channel.Clear();
    }
    rowTimes_ = {};
    if (removeState) {
        RemoveFile(StateFileName());
    }
}

void ReportFrame::MarkMissing() {
    for (ReportChannel& channel : channels_) {
        if (channel.HasSource()) {
            // Channels without a source keep empty cells, so they show nothing rather than the
            // missing mark.
            channel.MarkMissingUpTo(rows_ - 1);
        }
    }
}

void ReportFrame::SetFromChild(const RowTime& childRow0,
                               std::span<const ReportChannel> childChannels) {
    if (settings_ == nullptr) {
        return;
    }
    // The child's row-0 time picks the row: a day maps to its day row in the month, a month to its
    // month row in the year.
    int32_t n = RowOfChild(childRow0);
    if (n < 0) {
        ClosePeriod();
        SetPeriodFromChild(childRow0);
        n = RowOfChild(childRow0);
        if (n < 0) {
            Trace("BUG!! ReportFrame::Set\n");
            return;
        }
    }
    for (size_t i = 0; i < channels_.size() && i < childChannels.size(); ++i) {
        ReportChannel& channel = channels_[i];
        const ReportChannel& child = childChannels[i];
        if (!channel.HasSource()) {
            continue;
        }
        // A child with no numbers leaves this row and any earlier empty rows missing instead of
        // storing a summary.
        if (child.count <= 0) {
            channel.MarkMissingUpTo(n);
            continue;
        }
        // CH_MODE_MY selects which child summary fills the cell; a mode value outside these four
        // stores nothing.
        switch (settings_->CFG_REP.CH[i].CH_MODE_MY) {
            case PeriodMode::Sum:
                channel.StoreNumber(n, child.sum);
                break;
            case PeriodMode::Average:
                channel.StoreNumber(n, child.average);
                break;
            case PeriodMode::Max:
                channel.StoreNumber(n, child.maximum);
                break;
            case PeriodMode::Min:
                channel.StoreNumber(n, child.minimum);
                break;
        }
    }
    RowStored(n);
    // A full period marks the leftover empty rows missing before handing its channels up, so the
    // parent and the files see every row settled.
    if (n == rows_ - 1) {
        MarkMissing();
        if (parent_ != nullptr) {
            parent_->SetFromChild(rowTimes_[0], channels_);
        }
    }
    // Saving comes after the parent call, so in a cascade the parent's files are written before
    // this report's.
    SaveState();
    WriteFiles();
}

void ReportFrame::RowStored(int32_t n) const {
    // Both a null pointer and an empty function mean nobody listens.
    if (rowListener_ != nullptr && *rowListener_) {
        (*rowListener_)(*this, n);
    }
}

void ReportFrame::ApplySettings(const RecorderSettings& newSettings) {
    const bool starting = settings_ == nullptr;
    if (!starting) {
        // The split count is raised before writing, so the files of the part before the change get
        // the split suffix; they are written while settings_ still points to the old settings.
        ++splitCounter_;
        WriteFiles();
        Reset(true);
    }
    for (size_t i = 0; i < channels_.size(); ++i) {
        ReportChannel& channel = channels_[i];
        const ReportChannelSettings& source = newSettings.CFG_REP.CH[i];
        channel.source = source.CH_TYPE;
        channel.channel = static_cast<int16_t>(source.CH_NO);
        // The fallback places for a channel without a source are 0 here; ReportHour passes its own
        // fallback for the hour samples.
        channel.SetPlaces(SourcePlaces(newSettings, static_cast<int32_t>(i), 0));
    }
    // settings_ must be set before LoadState, which reads checkReport through it.
    settings_ = &newSettings;
    if (starting) {
        LoadState();
    }
    // Day, month and year all end up pointing to the same settings object.
    if (parent_ != nullptr) {
        parent_->ApplySettings(newSettings);
    }
}

void ReportFrame::WriteCsv() {
    WriteReportCsv(*this, CsvBaseName());
}

void ReportFrame::WriteJson() {
    WriteReportJson(*this, JsonBaseName() + ".json");
}

void ReportFrame::WriteFiles() {
    // A period with no stored number produces no files, so closing an empty period leaves the disk
    // untouched.
    if (settings_ == nullptr || !HasValues()) {
        return;
    }
    WriteCsv();
    WriteJson();
}

std::string ReportFrame::CsvBaseName() const {
    return FileBase("RPT");
}

std::string ReportFrame::CsvTitle() const {
    return Page().TITLE;
}

std::string ReportFrame::RowTitle(int32_t row) const {
    // For example, a daily row with hour stamp 0 is titled "24" with the "時" suffix, or just "24"
    // in English.
    std::string title = std::to_string(RowIndexValue(row));
    if (language_ != UiLanguage::English) {
        title += RowSuffix();
    }
    return title;
}

std::string ReportFrame::PeriodText() const {
    const RowTime& start = rowTimes_[0];
    char text[48];
    // A daily report (4 fields) shows year/month/day of row 0, a monthly one year/month and a
    // yearly one the year alone.
    if (TimeFields() > 3) {
        std::snprintf(text, sizeof(text), "%04d/%02d/%02d", start.year, start.month, start.day);
    } else if (TimeFields() > 2) {
        std::snprintf(text, sizeof(text), "%04d/%02d", start.year, start.month);
    } else {
        std::snprintf(text, sizeof(text), "%04d", start.year);
    }
    return text;
}

std::string ReportFrame::JsonBaseName() const {
    return FileBase("RPT_JSON");
}

std::string ReportFrame::JsonTitle() const {
    return Page().TITLE;
}

void ReportFrame::CheckPeriod(const RowTime& t) {
    // A time inside the period changes nothing; otherwise this period closes and the parent checks
    // the same time against its own period.
    if (RowOf(t) >= 0) {
        return;
    }
    ClosePeriod();
    if (parent_ != nullptr) {
        parent_->CheckPeriod(t);
    }
}

void ReportFrame::SetPeriodFromChild(const RowTime& t) {
    SetPeriod(t);
}

int32_t ReportFrame::RowOfChild(const RowTime& t) const {
    return RowOf(t);
}

// Linear search over the current rows: year and month are always compared, the day only with 3 or
// more fields and the hour only with 4; -1 when no row matches.
int32_t ReportFrame::RowOf(const RowTime& t) const {
    const int32_t fields = TimeFields();
    for (int32_t row = 0; row < rows_; ++row) {
        const RowTime& time = rowTimes_[row];
        if (time.year == t.year && time.month == t.month && (fields < 3 || time.day == t.day) &&
            (fields < 4 || time.hour == t.hour)) {
            return row;
        }
    }
    return -1;
}

void ReportFrame::Flush() {
    // The parent is flushed even when this report has no settings yet.
    if (settings_ != nullptr) {
        SaveState();
        WriteFiles();
    }
    if (parent_ != nullptr) {
        parent_->Flush();
    }
}

void ReportFrame::SaveState() const {
    if (settings_ == nullptr) {
        return;
    }
    // The state carries the settings' checkReport value; LoadState passes the current one back to
    // DecodeReportState together with the row capacity.
    const ReportStateHead head{settings_->check.checkReport, rows_, splitCounter_, rowTimes_};
    const std::vector<uint8_t> image = EncodeReportState(head, channels_);
    WriteWholeFile(StateFileName(), image.data(), static_cast<int64_t>(image.size()));
}

void ReportFrame::LoadState() {
    // One byte more than a state image takes, so a longer file cannot pass as one of the expected
    // size.
    std::vector<uint8_t> image(kReportStateBytes + 1);
    const int64_t length =
        ReadWholeFile(StateFileName(), image.data(), static_cast<int64_t>(image.size()));
    if (length < 0) {
        // The report starts afresh either way; a state file that is there says why it was not
        // taken up.
        const FileCheck file = CheckFile(StateFileName());
        if (file.status == FileStatus::Unreadable)
            Log("ERROR: " + StateFileName() + " (" + file.reason + ")");
        return;
    }
    // Only the bytes actually read go to the decoder.
    image.resize(static_cast<size_t>(length));
    ReportStateHead head;
    const ReportStateResult result =
        DecodeReportState(image, settings_->check.checkReport, rowCapacity_, head, channels_);
    if (result != ReportStateResult::Ok) {
        Trace("Report %s: state file refused (%.*s)\n", name_.c_str(),
              static_cast<int>(to_string(result).size()), to_string(result).data());
        RemoveFile(StateFileName());
        return;
    }
    // Row count, split count and row times are taken over only after a successful decode.
    rows_ = head.rows;
    splitCounter_ = head.splitCounter;
    rowTimes_ = head.rowTimes;
}

bool ReportFrame::HasValues() const {
    for (const ReportChannel& channel : channels_) {
        if (channel.count > 0) {
            return true;
        }
    }
    return false;
}

// The files are written before Reset, because Reset clears the row times from which FileBase
// builds the names.
void ReportFrame::ClosePeriod() {
    // The split count is zeroed before the files are written, so a closed period's final files
    // carry no split suffix.
    splitCounter_ = 0;
    MarkMissing();
    WriteFiles();
    Reset(true);
}

std::string ReportFrame::SplitSuffix() const {
    return splitCounter_ > 0 ? std::string(kSplitSuffix) : std::string();
}

// For example, a monthly report gives root/yyyy/mm/RPTyyyymm and a yearly one root/yyyy/RPTyyyy,
// each followed by the split suffix when split.
std::string ReportFrame::FileBase(std::string_view root) const {
    const RowTime& start = rowTimes_[0];
    char year[16];
    char month[16];
    char day[16];
    std::snprintf(year, sizeof(year), "%04d", start.year);
    std::snprintf(month, sizeof(month), "%02d", start.month);
    std::snprintf(day, sizeof(day), "%02d", start.day);
    const bool byMonth = TimeFields() > 2;
    std::string base = MakeFolders(root, year, byMonth ? month : "");
    // The CSV and JSON files share the "RPT" name start; only their root folders tell them apart.
    base += "RPT";
    base += year;
    if (byMonth) {
        base += month;
    }
    if (TimeFields() > 3) {
        base += day;
    }
    return base + SplitSuffix();
}

}  // namespace vantrel
