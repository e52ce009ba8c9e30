#pragma once

#include <string_view>

namespace vantrel {

inline constexpr std::string_view kLogFileName = "Log.txt";

// Appends "yyyy/mm/dd hh:mm:ss " + message + "\n" (local time) to Log.txt in the data folder.
// Safe from every thread; never fails towards the caller (a line that cannot be written is lost).
void Log(std::string_view message);

// Receives every message given to Log (without the time prefix), one at a time under the log's
// lock, also when Log.txt cannot be written: the headless recorder passes them on to the system
// log. None by default.
using LogEcho = void (*)(std::string_view message);
void SetLogEcho(LogEcho echo);

// Logs "FILE ERROR (name)": the file name (relative to the data folder) could not be written.
void LogFileError(std::string_view name);

}  // namespace vantrel
