#pragma once

#include <memory>
#include <vector>

namespace vantrel {

class RecordData;

// Base of the record workers (trend, report). The record thread calls OnRecord once per
// processed sample and OnStop once after its loop; the engine thread calls OnStart once
// after its warm-up. The record passed to OnRecord is rewritten for the next sample: a
// worker copies whatever it keeps beyond the call. Workers know nothing of the web: whoever
// builds them registers their routes.
class CRecordWorker {
  public:
    CRecordWorker() = default;
    CRecordWorker(const CRecordWorker&) = delete;
    CRecordWorker& operator=(const CRecordWorker&) = delete;

    virtual ~CRecordWorker() = default;
    virtual void OnRecord(const RecordData& /*record*/) {}
    virtual void OnStart() {}
    virtual void OnStop() {}
};

// Workers in the order they see each record.
using RecordWorkerList = std::vector<std::unique_ptr<CRecordWorker>>;

}  // namespace vantrel
