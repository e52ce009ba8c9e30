#include "storage/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "storage/time_prefix.h"

namespace vantrel {

// Every capture alive, guarded by the trace lock together with the text area.
struct TraceRegistry {
    static void Deliver(const std::string& line) {
        for (TraceCapture* capture : captures) {
            capture->Add(line);
        }
    }
    static inline std::vector<TraceCapture*> captures;
};

namespace {

std::mutex traceMutex;
char traceText[kTraceTextBytes];
std::atomic<bool> traceEcho{false};

}  // namespace

void Trace(const char* format, ...) {
    std::lock_guard lock(traceMutex);
    va_list args;
    va_start(args, format);
    std::vsnprintf(traceText, sizeof traceText, format, args);
    va_end(args);
    if (traceEcho.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s%s", LocalTimePrefix().c_str(), traceText);
    }
    if (!TraceRegistry::captures.empty()) {
        TraceRegistry::Deliver(traceText);
    }
}

void SetTraceEcho(bool on) {
    traceEcho.store(on, std::memory_order_relaxed);
}

TraceCapture::TraceCapture() {
    std::lock_guard lock(traceMutex);
    TraceRegistry::captures.push_back(this);
}

TraceCapture::~TraceCapture() {
    std::lock_guard lock(traceMutex);
    std::erase(TraceRegistry::captures, this);
}

std::vector<std::string> TraceCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void TraceCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void TraceCapture::Add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

}  // namespace vantrel
