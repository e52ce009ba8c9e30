#include "storage/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "storage/data_folder.h"
#include "storage/thread_annotations.h"
#include "storage/time_prefix.h"

namespace vantrel {
namespace {

// One line at a time, so echoed lines keep the order of Log.txt.
Mutex logMutex;
std::atomic<LogEcho> logEcho{nullptr};

}  // namespace

void SetLogEcho(LogEcho echo) {
    logEcho = echo;
}

void Log(std::string_view message) {
    MutexLock lock(logMutex);
    if (const LogEcho echo = logEcho.load()) {
        echo(message);
    }
    std::string line = LocalTimePrefix();
    line += message;
    line += '\n';
    // O_APPEND and one write per line keep lines whole even when another process appends too.
    int fd = open(DataPath(kLogFileName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    const char* next = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written <= 0) {
            break;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    close(fd);
}

void LogFileError(std::string_view name) {
    std::string message = "FILE ERROR (";
    message += name;
    message += ')';
    Log(message);
}

}  // namespace vantrel
