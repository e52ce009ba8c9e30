#pragma once

#include <chrono>
#include <condition_variable>
#include <thread>

#include "storage/thread_annotations.h"

namespace vantrel {

class CConfigBase;

// How often config.xml is looked at: a login set from the command line works within this time.
inline constexpr std::chrono::milliseconds kConfigWatchPeriod{500};

// Looks at config.xml of the data folder on a thread of its own and has the settings holder take
// it in (CConfigBase::Reload) whenever the file changed: its identity, size or times. This is how
// a running recorder learns of a login set by vantreld --set-login, which cannot reach it
// otherwise. Created after the holder loaded the file; stops and joins on destruction.
class CConfigWatch {
  public:
    explicit CConfigWatch(CConfigBase& config);
    ~CConfigWatch();
    CConfigWatch(const CConfigWatch&) = delete;
    CConfigWatch& operator=(const CConfigWatch&) = delete;

  private:
    void Run();

    CConfigBase& config_;
    Mutex lock_;
    std::condition_variable_any wake_;
    bool stop_ GUARDED_BY(lock_) = false;
    std::thread thread_;
};

}  // namespace vantrel
