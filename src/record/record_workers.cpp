#include "record/record.h"
#include "record/record_report.h"
#include "record/record_trend.h"

namespace vantrel {

// Each worker appears here once it exists: the trend worker first, then the report worker.
RecordWorkerList MakeRecordWorkers() {
    RecordWorkerList workers;
    workers.push_back(std::make_unique<CRecordTrend>());
    workers.push_back(std::make_unique<CRecordReport>());
    return workers;
}

}  // namespace vantrel
