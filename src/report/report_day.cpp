/*
 * Turns an hour's accumulated samples into a row of the daily report. SetHour finds the row for
 * the hour and starts a new day when the hour lies outside the current one. For each channel it
 * picks the hour result by CH_MODE_D, checks validity and the band, and stores either the number
 * or what ERROR_MODE prescribes. After every hour the state file and the report files are
 * rewritten. Once the last row is filled, the whole day goes to the monthly report.
 */
#include "report/report_day.h"

#include "storage/storage.h"

namespace vantrel {
namespace {

// The hour's result and whether it is valid, by CH_MODE_D.
std::pair<ReportNumber, bool> HourResult(const HourSample& sample, DailyMode mode) {
    // Latest accepts the hour only if its final sample was valid; the other modes accept it if any
    // sample of the hour was valid.
    switch (mode) {
        case DailyMode::Latest:
            return {sample.current, sample.lastValid != 0};
        case DailyMode::Average:
            return {sample.average, sample.anyValid != 0};
        case DailyMode::Max:
            return {sample.maximum, sample.anyValid != 0};
        case DailyMode::Min:
            return {sample.minimum, sample.anyValid != 0};
    }
    // A mode value outside the enum gives an invalid result, so the hour goes to StoreError.
    return {sample.current, false};
}

bool InRange(const ReportNumber& number, const ReportChannelSettings& channel) {
    // LOWER and UPPER are truncated to the number's scale so that both sides compare as scaled
    // values; both bounds count as inside.
    if (channel.BAND_MODE == OnOff::Disable) {
        return true;
    }
    return TruncateScaled(channel.LOWER, number.scale) <= number.value &&
           number.value <= TruncateScaled(channel.UPPER, number.scale);
}

}  // namespace

ReportDay::ReportDay(ReportFrame* month) : ReportFrame("Day", kDayRows, month) {}

void ReportDay::ApplySettings(const RecorderSettings& newSettings) {
    ReportFrame::ApplySettings(newSettings);
    // After the base class resets the channels, the repeat values take the new places of their
    // channel so PrevValue stores matching numbers.
    for (size_t i = 0; i < lastAccepted_.size(); ++i) {
        lastAccepted_[i].SetPlaces(channels_[i].places);
    }
}

int32_t ReportDay::RowIndexValue(int32_t row) const {
    // An hour stamp of 0 is the hour ending at midnight and is shown as 24, after the hours 1 to
    // 23 of the day.
    return rowTimes_[row].hour == 0 ? 24 : rowTimes_[row].hour;
}

void ReportDay::SetPeriod(const RowTime& t) {
    rows_ = DayPeriod(t, Page().OFFSET, rowTimes_);
}

void ReportDay::SetHour(const RowTime& t, std::span<const HourSample> samples) {
    if (settings_ == nullptr) {
        return;
    }
    // A miss closes the running day (missing rows marked, files written, state removed) and lays
    // out a new one from t; a second miss is traced and the hour dropped.
    int32_t n = RowOf(t);
    if (n < 0) {
        ClosePeriod();
        SetPeriod(t);
        n = RowOf(t);
        if (n < 0) {
            Trace("BUG!! ReportDay::Set\n");
            return;
        }
    }
    for (size_t i = 0; i < channels_.size() && i < samples.size(); ++i) {
        ReportChannel& channel = channels_[i];
        if (!channel.HasSource()) {
            continue;
        }
        const ReportChannelSettings& setting = settings_->CFG_REP.CH[i];
        const auto [number, valid] = HourResult(samples[i], setting.CH_MODE_D);
        // Only an accepted value is remembered, rescaled to the channel's places, so PrevValue
        // repeats the last good hour rather than the last error.
        if (valid && InRange(number, setting)) {
            channel.StoreNumber(n, number);
            lastAccepted_[i] = Rescale(number, channel.places);
        } else {
            StoreError(i, n);
        }
    }
    RowStored(n);
    SaveState();
    WriteFiles();
    // Only the last row completes the day; the month receives row 0's time and the finished
    // channels.
    if (n == rows_ - 1 && parent_ != nullptr) {
        parent_->SetFromChild(rowTimes_[0], channels_);
    }
}

const ReportPageSettings& ReportDay::Page() const {
    return settings_->CFG_REP.COM.DAY;
}

std::string_view ReportDay::RowSuffix() const {
    return "時";
}

// FixValue converts FIXVALUE to the channel's places, FixChar stores a text cell, and an
// ERROR_MODE outside these three stores nothing.
void ReportDay::StoreError(size_t i, int32_t row) {
    ReportChannel& channel = channels_[i];
    const ReportChannelSettings& setting = settings_->CFG_REP.CH[i];
    switch (setting.ERROR_MODE) {
        case ErrorMode::PrevValue:
            channel.StoreNumber(row, lastAccepted_[i]);
            break;
        case ErrorMode::FixValue:
            channel.StoreNumber(row, NumberFromDouble(setting.FIXVALUE, channel.places));
            break;
        case ErrorMode::FixChar:
            channel.StoreText(row, setting.FIXCHAR);
            break;
    }
}

}  // namespace vantrel
