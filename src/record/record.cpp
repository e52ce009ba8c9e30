#include "record/record.h"

#include <chrono>
#include <utility>

#include "sample/sample_entry.h"
#include "storage/log.h"

namespace vantrel {

namespace {
// Idle poll of the record thread while the queue is empty.
constexpr std::chrono::milliseconds kIdlePoll{10};
}  // namespace

CRecord::CRecord(RecordWorkerList workers) : workers_(std::move(workers)) {
    thread_ = std::thread([this] { RecordThread(); });
}

CRecord::~CRecord() {
    runState_.store(0);
    if (thread_.joinable()) {
        thread_.join();
    }
    for (auto& worker : workers_) {
        worker.reset();
    }
}

void CRecord::Enqueue(SampleEntry* entry) {
    if (queue_.Push(entry) != nullptr) {
        Log("Record Overflow");
    }
}

void CRecord::RecordThread() {
    // The first sample only tells the settings the OI states start from. A stop before any
    // sample arrived must still end the thread.
    SampleEntry* first = nullptr;
    while (first == nullptr && runState_.load() != 0) {
        first = queue_.Pop(kIdlePoll);
    }
    if (first != nullptr) {
        processor_.Initialise(*first);
    }
    while (runState_.load() != 0) {
        if (SampleEntry* entry = queue_.Pop(kIdlePoll)) {
            processor_.Process(*entry, workers_);
        }
    }
    for (auto& worker : workers_) {
        worker->OnStop();
    }
    runState_.store(-1);
}

}  // namespace vantrel
