#include "record/record.h"
#include "record/record_report.h"
#include "record/record_trend.h"

namespace vantrel {

// Every record goes to the trend worker first, then to the report worker.
RecordWorkerList MakeRecordWorkers() {
    RecordWorkerList workers;
    workers.push_back(std::make_unique<CRecordTrend>());
    workers.push_back(std::make_unique<CRecordReport>());
    return workers;
}

}  // namespace vantrel
