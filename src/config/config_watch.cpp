#include "config/config_watch.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "config/config_base.h"
#include "storage/data_folder.h"

namespace vantrel {

namespace {

// What tells a replaced or rewritten config.xml from the one seen before: a save replaces the
// file (a new inode), an editor rewrites it (size, modification time), and a change of owner or
// permissions that makes it readable changes its status time.
struct FileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

int64_t Nanoseconds(const timespec& time) {
    constexpr int64_t kPerSecond = 1000000000;
    return static_cast<int64_t>(time.tv_sec) * kPerSecond + time.tv_nsec;
}

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return {true,
            info.st_dev,
            info.st_ino,
            info.st_size,
            Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

}  // namespace

CConfigWatch::CConfigWatch(CConfigBase& config) : config_(config), thread_([this] { Run(); }) {}

CConfigWatch::~CConfigWatch() {
    {
        MutexLock guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CConfigWatch::Run() {
    const std::string path = DataPath(kConfigFileName);
    // Nothing seen yet: the first look takes in a file saved between the holder's load and now.
    FileStamp seen;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            MutexLock guard(lock_);
            if (wake_.wait_until(guard, next, [this]() REQUIRES(lock_) { return stop_; }))
                return;
        }
        next += kConfigWatchPeriod;
        const FileStamp stamp = StampOf(path);
        if (stamp == seen)
            continue;
        seen = stamp;
        config_.Reload();
    }
}

}  // namespace vantrel
