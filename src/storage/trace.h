#pragma once

#include <string>
#include <vector>

#include "storage/thread_annotations.h"

namespace vantrel {

// Size of the trace text area, terminating zero included; longer messages are cut.
inline constexpr size_t kTraceTextBytes = 20000;

// Formats a diagnostic message (printf rules). It is kept in memory only, never written to a
// file; with echo switched on it also goes to standard error behind a local-time prefix.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The --trace switch: echo every trace message to standard error.
void SetTraceEcho(bool on);

// Collects every trace message (without the time prefix) formatted while it exists, from any
// thread. Tests use it to check exact lines such as "Sampling -- Fast -- Start.\n".
class TraceCapture {
  public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const;
    void Clear();

  private:
    friend struct TraceRegistry;
    void Add(const std::string& line);

    mutable Mutex mutex_;
    std::vector<std::string> lines_ GUARDED_BY(mutex_);
};

}  // namespace vantrel
