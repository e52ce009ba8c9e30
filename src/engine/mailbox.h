#pragma once

#include <condition_variable>
#include <deque>

#include "storage/thread_annotations.h"

namespace vantrel {

// Blocking first-in first-out queue of pointers between two threads. It never owns or copies
// what the pointers refer to; pointers still queued when it is destroyed are dropped.
template <typename T>
class CMailbox {
  public:
    CMailbox() = default;
    CMailbox(const CMailbox&) = delete;
    CMailbox& operator=(const CMailbox&) = delete;
    virtual ~CMailbox() = default;

    // Never blocks for long and never fails; the queue has no bound.
    void Post(T* item) {
        {
            MutexLock hold(lock_);
            queue_.push_back(item);
        }
        signal_.notify_one();
    }

    // Waits until something was posted, then returns the oldest pointer.
    T* Fetch() {
        MutexLock hold(lock_);
        signal_.wait(hold, [this]() REQUIRES(lock_) { return !queue_.empty(); });
        T* item = queue_.front();
        queue_.pop_front();
        return item;
    }

  private:
    Mutex lock_;
    std::condition_variable_any signal_;
    std::deque<T*> queue_ GUARDED_BY(lock_);
};

}  // namespace vantrel
