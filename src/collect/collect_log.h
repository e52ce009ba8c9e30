#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

// How serious a line of the collector is: an administrator filters the journal by it.
enum class LogPriority {
    Error,    // the collector cannot do its work (a peer is unavailable)
    Warning,  // a message it could not store; the others go on
    Info,     // start, stop, a peer connected or back
};
std::string_view to_string(LogPriority priority);

// Where the collector's lines go.
using LogWriter = std::function<void(LogPriority priority, const std::string& line)>;

// Writes one line on standard error, which the journal keeps for a service.
void CollectLog(LogPriority priority, const std::string& line);

// From now on standard error is the journal: lines carry the priority prefix it reads and no
// program name, which it adds itself.
void SetCollectLogToJournal();

// The text CollectLog writes for one line.
std::string CollectLogLine(LogPriority priority, std::string_view line, bool toJournal);

}  // namespace vantrel
