#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "storage/data_folder.h"
#include "storage/instance_lock.h"

namespace vantrel {

const char* to_string(InstanceLockFailure failure) {
    switch (failure) {
        case InstanceLockFailure::None:
            return "none";
        case InstanceLockFailure::HeldElsewhere:
            return "held by another instance";
        case InstanceLockFailure::CannotOpen:
            return "lock file cannot be opened";
    }
    return "unknown";
}

CInstanceLock::CInstanceLock() : CInstanceLock(DataPath(kInstanceLockName)) {}

CInstanceLock::CInstanceLock(std::string lockPath) : path_(std::move(lockPath)) {}

CInstanceLock::~CInstanceLock() {
    Release();
}

bool CInstanceLock::TryAcquire() {
    if (fd_ >= 0) {
        return true;
    }
    // flock belongs to the open file description: the kernel drops it when the holder's last
    // descriptor closes, however the holder ended. The file itself is never removed, so two
    // starters can never lock two different files of the same name.
    int opened = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (opened < 0) {
        failure_ = InstanceLockFailure::CannotOpen;
        return false;
    }
    int result = 0;
    do {
        result = flock(opened, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        failure_ = errno == EWOULDBLOCK ? InstanceLockFailure::HeldElsewhere
                                        : InstanceLockFailure::CannotOpen;
        close(opened);
        return false;
    }
    fd_ = opened;
    failure_ = InstanceLockFailure::None;
    return true;
}

void CInstanceLock::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace vantrel
