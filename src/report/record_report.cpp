#include "record/record_report.h"

#include "engine/sample_entry.h"
#include "record/record_data.h"
#include "record/report_api.h"

namespace vantrel {

CRecordReport::CRecordReport() : CRecordReport(UserLanguage()) {}

CRecordReport::CRecordReport(UiLanguage language) : hour(language) {}

void CRecordReport::OnRecord(const RecordData& record) {
    // The reports see one sample per second.
    if (record.sample != nullptr && record.sample->tick.millisecond == 0) {
        hour.Add(record);
    }
}

void CRecordReport::Attach(CRamfile& routes) {
    CRecordWorker::Attach(routes);
    RegisterReportRoutes(routes, this);
}

void CRecordReport::OnStop() {
    hour.Flush();
}

}  // namespace vantrel
