/*
 * Passes ReportHour only records whose sample falls on a whole second, re-reading the user's
 * language before each one when following the user, and flushes ReportHour at stop.
 */
#include "report/record_report.h"

#include "record/record_data.h"
#include "sample/sample_entry.h"
#include "storage/user_profile.h"

namespace vantrel {

// The delegating constructor starts with the user's current language; followsUser_ is set only
// after it.
CRecordReport::CRecordReport() : CRecordReport(UserLanguage()) {
    followsUser_ = true;
}

CRecordReport::CRecordReport(UiLanguage language) : hour_(language) {}

void CRecordReport::OnRecord(const RecordData& record) {
    // The reports see one sample per second.
    if (record.sample != nullptr && record.sample->tick.millisecond == 0) {
        // Re-read each second, so a language switch takes effect at the next accepted record.
        if (followsUser_)
            hour_.SetLanguage(UserLanguage());
        hour_.Add(record);
    }
}

void CRecordReport::OnStop() {
    hour_.Flush();
}

}  // namespace vantrel
