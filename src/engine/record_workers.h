#pragma once

#include <cstdint>
#include <string>

#include "record/record_worker.h"

namespace vantrel {

class CRamfile;

struct PublishOptions {
    std::string urlOverride;  // non-empty: this broker, publishing on, whatever publish.conf says
    int32_t biasMinutes = 0;  // the clock's standard bias (UTC minus local standard time)
};

// The workers of the engine's CRecord, in the order they see each record (trend worker, report
// worker, then the publisher when publishing is on, or a CPublishHeld that tells why when its
// settings cannot be used), with their web routes registered in the table.
RecordWorkerList MakeRecordWorkers(CRamfile& routes, const PublishOptions& publish = {});

}  // namespace vantrel
