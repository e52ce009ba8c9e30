#pragma once

#include "record/record_worker.h"

namespace vantrel {

class CRamfile;

// The workers of the engine's CRecord, in the order they see each record (trend worker, then
// report worker), with their web routes registered in the table.
RecordWorkerList MakeRecordWorkers(CRamfile& routes);

}  // namespace vantrel
