#include "record/record.h"

#include <chrono>
#include <utility>

namespace vantrel {

namespace {
// Idle poll of the record thread when the queue is empty.
constexpr std::chrono::milliseconds kIdlePoll{10};
}  // namespace

CRecord::CRecord(CRamfile& routes) : CRecord(routes, MakeRecordWorkers()) {}

CRecord::CRecord(CRamfile& routes, RecordWorkerList workers)
    : routes_(routes), workers_(std::move(workers)) {
    for (auto& worker : workers_) {
        worker->Attach(routes_);
    }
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
    queue_.Push(entry);
}

void CRecord::RecordThread() {
    while (runState_.load() != 0) {
        queue_.Pop(kIdlePoll);
    }
    for (auto& worker : workers_) {
        worker->OnStop();
    }
    runState_.store(-1);
}

RecordWorkerList MakeRecordWorkers() {
    return {};
}

}  // namespace vantrel
