/*
 * Feeds each accepted record into per-channel hour accumulators and, at each full hour, passes
 * them to the daily report, which cascades to month and year. Add applies the settings on first
 * sight or when checkReport changes. It keeps a private copy that all three reports point to. A
 * gap between ticks other than exactly one second checks the day's period against the new hour and
 * drops the partial hour. The three frames share one listener stored here.
 */
#include "report/report_hour.h"

#include "record/record_data.h"
#include "report/report_source.h"
#include "sample/sample_entry.h"

namespace vantrel {
namespace {

// Places of the hour samples of a channel without a source.
constexpr int32_t kPlacesWithoutSource = 3;
// Accepted records are exactly one second apart; anything else is a gap.
constexpr int64_t kReportStepMs = 1000;

RowTime HourOf(const TickRecord& tick) {
    return {tick.year, tick.month, tick.day, tick.hour};
}

}  // namespace

ReportHour::ReportHour(UiLanguage language) {
    SetLanguage(language);
}

void ReportHour::SetLanguage(UiLanguage language) {
    for (ReportFrame* frame : {static_cast<ReportFrame*>(&day_), static_cast<ReportFrame*>(&month_),
                               static_cast<ReportFrame*>(&year_)}) {
        frame->SetLanguage(language);
    }
}

ReportHour::~ReportHour() = default;

void ReportHour::Add(const RecordData& record) {
    if (record.settings == nullptr || record.sample == nullptr) {
        return;
    }
    const RecorderSettings& recordSettings = *record.settings;
    if (settings_ == nullptr || settings_->check.checkReport != recordSettings.check.checkReport) {
        ApplySettings(recordSettings);
    }
    const TickRecord& tick = record.sample->tick;
    // For example, ticks at 10:59:58 and 11:00:05 differ by 7000 ms: the partial hour is thrown
    // away, and the day closes if 11 lies outside its period.
    if (hasPrevious_ && tick.timeValue - previous_.timeValue != kReportStepMs) {
        day_.CheckPeriod(HourOf(tick));
        ResetSamples();
    }
    hasPrevious_ = true;
    previous_ = tick;

    for (int i = 0; i < kReportChannelCount; ++i) {
        const ReportChannelSettings& channel = settings_->CFG_REP.CH[i];
        // CH_NO indexes the record's Ai or Oi values; a number beyond them adds no sample for that
        // second, so the channel's count falls short.
        const size_t number = channel.CH_NO;
        switch (channel.CH_TYPE) {
            case ReportSource::Ai:
                if (number < record.ai.size()) {
                    // Ai validity comes from the fresh flag; Oi values always count as valid, and
                    // a channel without a source counts a valid 0.
                    samples_[i].Add(record.ai[number], record.sample->fresh[number] != 0);
                }
                break;
            case ReportSource::Oi:
                if (number < record.oi.size()) {
                    samples_[i].Add(record.oi[number], true);
                }
                break;
            case ReportSource::None:
                samples_[i].Add(0.0, true);
                break;
        }
    }

    // The tick at minute and second 0 is the last sample of the hour it stamps, e.g. 11:00:00
    // closes and stores hour 11. SetHour runs only when some channel took at least one sample.
    if (tick.minute == 0 && tick.second == 0) {
        for (const HourSample& sample : samples_) {
            if (sample.count > 0) {
                day_.SetHour(HourOf(tick), samples_);
                break;
            }
        }
        // The accumulators restart after every full hour, whether or not a row was stored.
        ResetSamples();
    }
}

void ReportHour::SetRowListener(ReportRowListener listener) {
    rowListener_ = std::move(listener);
    for (ReportFrame* frame : {static_cast<ReportFrame*>(&day_), static_cast<ReportFrame*>(&month_),
                               static_cast<ReportFrame*>(&year_)}) {
        // The frames keep a pointer to this member, so a later call only replaces the function and
        // every frame sees the new one.
        frame->SetRowListener(&rowListener_);
    }
}

void ReportHour::Flush() {
    // The day report's Flush walks up to month and year through the parent chain.
    day_.Flush();
}

void ReportHour::ApplySettings(const RecorderSettings& newSettings) {
    auto copy = std::make_unique<const RecorderSettings>(newSettings);
    for (int i = 0; i < kReportChannelCount; ++i) {
        // HourSample::SetPlaces also clears the accumulators, so a settings change restarts the
        // partial hour.
        samples_[i].SetPlaces(SourcePlaces(*copy, i, kPlacesWithoutSource));
    }
    day_.ApplySettings(*copy);
    // The reports have written their files with the old settings and now refer to the copy.
    settings_ = std::move(copy);
}

void ReportHour::ResetSamples() {
    for (HourSample& sample : samples_) {
        sample.Reset();
    }
}

}  // namespace vantrel
