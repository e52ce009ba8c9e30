/*
 * A bounded first-in first-out ring of sample pointers under lock_: Push stores and wakes one
 * waiter on arrived_, and Pop takes the entry at head_ or waits for one.
 */
#include "record/record_queue.h"

namespace vantrel {

// A zero capacity becomes 1, so the modulo below never divides by zero.
CRecordQueue::CRecordQueue(std::size_t capacity) : ring_(capacity > 0 ? capacity : 1, nullptr) {}

SampleEntry* CRecordQueue::Push(SampleEntry* entry) {
    SampleEntry* dropped = nullptr;
    {
        MutexLock guard(lock_);
        // Example with capacity 3, head 0 and count 3: ring[0] is dropped, head becomes 1, and the
        // new entry goes to (1+2)%3 = 0.
        if (count_ == ring_.size()) {
            dropped = ring_[head_];
            head_ = (head_ + 1) % ring_.size();
            --count_;
        }
        ring_[(head_ + count_) % ring_.size()] = entry;
        ++count_;
    }
    // The notification is sent after the lock has been released.
    arrived_.notify_one();
    return dropped;
}

SampleEntry* CRecordQueue::Pop(std::chrono::milliseconds timeout) {
    MutexLock guard(lock_);
    // The predicate rechecks count_ after each wake; if it is still false at the timeout, nothing
    // is popped.
    if (count_ == 0 &&
        !arrived_.wait_for(guard, timeout, [this]() REQUIRES(lock_) { return count_ > 0; })) {
        return nullptr;
    }
    SampleEntry* entry = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return entry;
}

std::size_t CRecordQueue::Size() const {
    MutexLock guard(lock_);
    return count_;
}

}  // namespace vantrel
