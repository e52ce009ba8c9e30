#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Lock file in the data folder; hidden, so folder listings never show it.
inline constexpr std::string_view kInstanceLockName = ".lock";

enum class InstanceLockFailure { None, HeldElsewhere, CannotOpen };
const char* to_string(InstanceLockFailure failure);

// One running recorder per data folder. An advisory lock on a lock file: the system drops it when
// the holder ends, so a crashed instance never blocks the next start.
class CInstanceLock {
  public:
    // The lock file of the current data folder.
    CInstanceLock();
    explicit CInstanceLock(std::string lockPath);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // true when this object holds the lock (also when it already held it); false when another
    // holder has it or the lock file cannot be opened (see Failure).
    bool TryAcquire();
    void Release();
    bool Held() const { return fd_ >= 0; }
    InstanceLockFailure Failure() const { return failure_; }

  private:
    std::string path_;
    int fd_ = -1;
    InstanceLockFailure failure_ = InstanceLockFailure::None;
};

}  // namespace vantrel
