#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr std::string_view kDaemonUsage =
    "Usage: vantreld [--data DIR] [--trace] [--html DIR] [--lang en|ja]\n"
    "Records the configured I/O units until SIGINT or SIGTERM.\n"
    "  --data DIR   data folder (default: Quillon/Vantrel in the documents folder)\n"
    "  --trace      write diagnostic trace lines to standard error\n"
    "  --html DIR   folder of the browser application served by the web server\n"
    "  --lang CODE  language of report row titles and labels, en or ja (default: the\n"
    "               tray application's choice)\n"
    "  --help       show this text\n";

struct DaemonOptions {
    std::string dataFolder;  // empty: the default data folder
    std::string htmlFolder;  // empty: the web server's own choice
    bool trace = false;
    bool help = false;
    std::string language;  // "en" or "ja"; empty: the per-user profile's choice
};

// Reads the command line (without the program name). False with a message in error when an
// option is unknown or lacks its value.
bool ParseDaemonOptions(const std::vector<std::string_view>& arguments, DaemonOptions& options,
                        std::string& error);

}  // namespace vantrel
