#pragma once

// Clang's thread-safety analysis (-Wthread-safety) checks at compile time that guarded state is
// only touched with its lock held. The attributes expand to nothing on other compilers.
// std::mutex of libstdc++ carries no annotations, so guarded state uses Mutex and MutexLock.

#include <mutex>

#if defined(__clang__)
#define VANTREL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VANTREL_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) VANTREL_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY VANTREL_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) VANTREL_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) VANTREL_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) VANTREL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VANTREL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VANTREL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VANTREL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VANTREL_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VANTREL_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace vantrel {

// A std::mutex the analysis knows. lock() and unlock() keep it BasicLockable, so
// std::condition_variable_any can wait on a MutexLock.
class CAPABILITY("mutex") Mutex {
  public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // For std::condition_variable_any, which lets go of the mutex only while it waits.
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    Mutex& mutex_;
};

}  // namespace vantrel
