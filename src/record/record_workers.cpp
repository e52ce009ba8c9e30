#include "record/record.h"

namespace vantrel {

// Each worker appears here once it exists: the trend worker first, then the report worker.
RecordWorkerList MakeRecordWorkers() {
    RecordWorkerList workers;
    return workers;
}

}  // namespace vantrel
