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
    for (ReportFrame* frame : {static_cast<ReportFrame*>(&day), static_cast<ReportFrame*>(&month),
                               static_cast<ReportFrame*>(&year)}) {
        frame->SetLanguage(language);
    }
}

ReportHour::~ReportHour() = default;

void ReportHour::Add(const RecordData& record) {
    if (record.settings == nullptr || record.sample == nullptr) {
        return;
    }
    const RecorderSettings& recordSettings = *record.settings;
    if (settings == nullptr || settings->check.checkReport != recordSettings.check.checkReport) {
        ApplySettings(recordSettings);
    }
    const TickRecord& tick = record.sample->tick;
    if (hasPrevious && tick.timeValue - previous.timeValue != kReportStepMs) {
        day.CheckPeriod(HourOf(tick));
        ResetSamples();
    }
    hasPrevious = true;
    previous = tick;

    for (int i = 0; i < kReportChannelCount; ++i) {
        const ReportChannelSettings& channel = settings->CFG_REP.CH[i];
        const size_t number = channel.CH_NO;
        switch (channel.CH_TYPE) {
            case ReportSource::Ai:
                if (number < record.ai.size()) {
                    samples[i].Add(record.ai[number], record.sample->fresh[number] != 0);
                }
                break;
            case ReportSource::Oi:
                if (number < record.oi.size()) {
                    samples[i].Add(record.oi[number], true);
                }
                break;
            case ReportSource::None:
                samples[i].Add(0.0, true);
                break;
        }
    }

    if (tick.minute == 0 && tick.second == 0) {
        for (const HourSample& sample : samples) {
            if (sample.count > 0) {
                day.SetHour(HourOf(tick), samples);
                break;
            }
        }
        ResetSamples();
    }
}

void ReportHour::SetRowListener(ReportRowListener listener) {
    rowListener_ = std::move(listener);
    for (ReportFrame* frame : {static_cast<ReportFrame*>(&day), static_cast<ReportFrame*>(&month),
                               static_cast<ReportFrame*>(&year)}) {
        frame->SetRowListener(&rowListener_);
    }
}

void ReportHour::Flush() {
    day.Flush();
}

void ReportHour::ApplySettings(const RecorderSettings& newSettings) {
    auto copy = std::make_unique<const RecorderSettings>(newSettings);
    for (int i = 0; i < kReportChannelCount; ++i) {
        samples[i].SetPlaces(SourcePlaces(*copy, i, kPlacesWithoutSource));
    }
    day.ApplySettings(*copy);
    // The reports have written their files with the old settings and now refer to the copy.
    settings = std::move(copy);
}

void ReportHour::ResetSamples() {
    for (HourSample& sample : samples) {
        sample.Reset();
    }
}

}  // namespace vantrel
