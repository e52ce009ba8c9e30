/*
 * Trace formats each message under one lock into a shared fixed buffer, echoes it to standard
 * error when switched on, and hands it to every registered TraceCapture. Captures register in
 * their constructor and leave in their destructor under the same lock, so Deliver never reaches a
 * destroyed capture.
 */
#include "storage/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "storage/time_prefix.h"

namespace vantrel {

namespace {

Mutex traceMutex;

}  // namespace

// Every capture alive, guarded by the trace lock together with the text area.
struct TraceRegistry {
    // Add takes each capture's own mutex, so the order is always trace lock first, capture lock
    // second.
    static void Deliver(const std::string& line) REQUIRES(traceMutex) {
        for (TraceCapture* capture : captures) {
            capture->Add(line);
        }
    }
    static inline std::vector<TraceCapture*> captures GUARDED_BY(traceMutex);
};

namespace {

char traceText[kTraceTextBytes] GUARDED_BY(traceMutex);
std::atomic<bool> traceEcho{false};

}  // namespace

void Trace(const char* format, ...) {
    MutexLock lock(traceMutex);
    va_list args;
    va_start(args, format);
    // A longer message is cut at kTraceTextBytes - 1 characters, still terminated.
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
    MutexLock lock(traceMutex);
    TraceRegistry::captures.push_back(this);
}

TraceCapture::~TraceCapture() {
    MutexLock lock(traceMutex);
    std::erase(TraceRegistry::captures, this);
}

std::vector<std::string> TraceCapture::Lines() const {
    MutexLock lock(mutex_);
    return lines_;
}

void TraceCapture::Clear() {
    MutexLock lock(mutex_);
    lines_.clear();
}

void TraceCapture::Add(const std::string& line) {
    MutexLock lock(mutex_);
    lines_.push_back(line);
}

}  // namespace vantrel
