/*
 * Implements ReportRun, which feeds a CRecordReport one record per simulated second. Settings are
 * edited through a draft and published as a stamped copy. The sample and record point at the
 * published copy, so edits reach the worker only through the next Publish.
 */
#include "report_fixture.h"

#include "sample/civil_time.h"

namespace vantrel::test {

ReportRun::ReportRun(UiLanguage runLanguage)
    : language_(runLanguage),
      draft_(std::make_unique<RecorderSettings>()),
      worker_(std::make_unique<CRecordReport>(runLanguage)) {
    SetDefaults(*draft_);
    // Publishing once here gives the sample and record valid settings before any test edits them.
    Publish();
    sample_.fresh.fill(1);
    record_.sample = &sample_;
}

void ReportRun::Publish() {
    ComputeCheckValues(*draft_);
    // A fresh copy replaces the previous one, and the pointers in sample_ and record_ are moved to
    // it next.
    published_ = std::make_unique<RecorderSettings>(*draft_);
    sample_.settings = published_.get();
    record_.settings = published_.get();
}

void ReportRun::StartAt(int year, int month, int day, int hour, int minute, int second) {
    CalendarTime time;
    time.year = static_cast<uint16_t>(year);
    time.month = static_cast<uint16_t>(month);
    time.day = static_cast<uint16_t>(day);
    time.hour = static_cast<uint16_t>(hour);
    time.minute = static_cast<uint16_t>(minute);
    time.second = static_cast<uint16_t>(second);
    nextSeconds_ = SecondsFromCalendar(time);
}

void ReportRun::Feed(int64_t count, const ValueSetter& setter) {
    // Each iteration sets the tick from nextSeconds_ at millisecond 0, for example second 100
    // becomes timeValue 100000, then advances one second.
    for (int64_t i = 0; i < count; ++i, ++nextSeconds_) {
        TickRecord& tick = sample_.tick;
        SetCalendar(tick, CalendarFromSeconds(nextSeconds_));
        tick.millisecond = 0;
        tick.timeValue = nextSeconds_ * 1000;
        if (setter) {
            setter(record_, sample_);
        }
        worker_->OnRecord(record_);
    }
}

void ReportRun::Restart() {
    // The old worker is destroyed here without OnStop unless the test called Stop first.
    worker_ = std::make_unique<CRecordReport>(language_);
}

void ClearReportChannels(RecorderSettings& settings) {
    for (ReportChannelSettings& channel : settings.CFG_REP.CH) {
        channel.CH_TYPE = ReportSource::None;
    }
}

}  // namespace vantrel::test
