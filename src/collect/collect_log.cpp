/*
 * Formats the collector's log lines and writes them on standard error, either with a plain program
 * prefix or, once SetCollectLogToJournal has run, with the numeric syslog priority the journal
 * parses. CollectLog reads the shared flag on each call, and CollectLogLine builds the whole line
 * so a single fwrite emits it.
 */
#include "collect/collect_log.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>

namespace vantrel {
namespace {

// Starts false, so lines written before the switch carry the plain prefix; atomic so setting it
// needs no lock around logging.
std::atomic<bool> toJournal{false};

int SyslogPriority(LogPriority priority) {
    switch (priority) {
        case LogPriority::Error:
            return LOG_ERR;
        case LogPriority::Warning:
            return LOG_WARNING;
        case LogPriority::Info:
            break;
    }
    return LOG_INFO;
}

}  // namespace

std::string_view to_string(LogPriority priority) {
    switch (priority) {
        case LogPriority::Error:
            return "error";
        case LogPriority::Warning:
            return "warning";
        case LogPriority::Info:
            break;
    }
    return "info";
}

std::string CollectLogLine(LogPriority priority, std::string_view line, bool journal) {
    std::string text;
    if (journal) {
        // The journal reads "<priority>" at the start of each line of a stream.
        text = "<" + std::to_string(SyslogPriority(priority)) + ">";
    } else {
        text = "vantrel-collect: ";
        // Info lines carry no level word, e.g. "vantrel-collect: started", while a warning reads
        // "vantrel-collect: warning: ...".
        if (priority != LogPriority::Info) {
            text += to_string(priority);
            text += ": ";
        }
    }
    text += line;
    text += '\n';
    return text;
}

void SetCollectLogToJournal() {
    toJournal = true;
}

void CollectLog(LogPriority priority, const std::string& line) {
    const std::string text = CollectLogLine(priority, line, toJournal.load());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace vantrel
