#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <vector>

#include "storage/thread_annotations.h"

namespace vantrel {

struct SampleEntry;

// Samples waiting for the record thread. Half the engine's sample ring, so a queued entry
// is never overwritten before it is processed.
inline constexpr std::size_t kRecordQueueLimit = 90000;

// First-in first-out queue of sample pointers bounded at a fixed capacity; the storage is
// allocated once, so pushing and popping never allocate.
class CRecordQueue {
  public:
    explicit CRecordQueue(std::size_t capacity = kRecordQueueLimit);

    // Appends entry. When the queue was full, the oldest entry is removed to make room and
    // returned; otherwise nullptr.
    SampleEntry* Push(SampleEntry* entry);
    // Removes and returns the oldest entry, waiting up to timeout for one; nullptr if none.
    SampleEntry* Pop(std::chrono::milliseconds timeout);
    std::size_t Size() const;

  private:
    mutable Mutex lock_;
    std::condition_variable_any arrived_;
    std::vector<SampleEntry*> ring_ GUARDED_BY(lock_);
    std::size_t head_ GUARDED_BY(lock_) = 0;  // oldest entry
    std::size_t count_ GUARDED_BY(lock_) = 0;
};

}  // namespace vantrel
