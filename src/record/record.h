#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "record/channel_processor.h"
#include "record/record_queue.h"
#include "record/record_worker.h"

namespace vantrel {

struct SampleEntry;

// The record dispatcher: the engine thread queues raw samples with Enqueue, the record
// thread turns each into a RecordData and hands it to the workers in list order.
class CRecord {
  public:
    // Takes the workers and starts the record thread.
    explicit CRecord(RecordWorkerList workers);
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;
    // Stops the record thread (which calls OnStop of every worker), then destroys the
    // workers in list order. Samples still queued are dropped.
    virtual ~CRecord();

    // Called by the engine thread. Beyond the queue's limit the oldest sample is dropped
    // and "Record Overflow" is logged.
    void Enqueue(SampleEntry* entry);

    const RecordWorkerList& Workers() const { return workers_; }
    // Samples waiting for the record thread.
    std::size_t Queued() const { return queue_.Size(); }

  private:
    void RecordThread();

    std::atomic<int32_t> runState_{1};
    CRecordQueue queue_;
    CChannelProcessor processor_;  // touched by the record thread only
    RecordWorkerList workers_;
    std::thread thread_;
};

}  // namespace vantrel
