#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr std::string_view kDaemonUsage =
    "Usage: vantreld [--data DIR] [--trace] [--html DIR] [--lang en|ja] [--publish URL]\n"
    "                [--tls-cert FILE --tls-key FILE] [--listen ADDR]\n"
    "       vantreld [--data DIR] --check-config [FILE]\n"
    "       vantreld [--data DIR] [--lang en|ja] --set-login USER\n"
    "       vantreld --version\n"
    "Records the configured I/O units until SIGINT or SIGTERM.\n"
    "  --data DIR   data folder, created for the owner only when missing (default:\n"
    "               Quillon/Vantrel in the documents folder)\n"
    "  --trace      write diagnostic trace lines to standard error\n"
    "  --html DIR   folder of the browser application served by the web server\n"
    "               (default: share/vantrel/html of the installation, else html or\n"
    "               ../html in the working folder)\n"
    "  --lang CODE  language of report row titles and labels, en or ja (default: the\n"
    "               tray application's choice)\n"
    "  --publish URL\n"
    "               publish samples, events and report rows to this MQTT broker\n"
    "               (mqtt://host[:port] or mqtts://host[:port]), overriding the URL of\n"
    "               publish.conf in the data folder and turning publishing on\n"
    "  --tls-cert FILE --tls-key FILE\n"
    "               serve the web port over HTTPS with this PEM certificate and key,\n"
    "               overriding those of https.conf in the data folder and turning HTTPS\n"
    "               on (https.conf with enabled = on alone uses the recorder's own)\n"
    "  --listen ADDR\n"
    "               listen on this IPv4 or IPv6 address only, overriding the listen key of\n"
    "               web.conf in the data folder (default: every address)\n"
    "  --set-login USER\n"
    "               set the web login to USER with the password read from standard\n"
    "               input, and exit; a running recorder takes it at once\n"
    "  --check-config [FILE]\n"
    "               check a settings file (default: config.xml in the data folder) and\n"
    "               exit: 0 when the recorder would accept it, 1 when it would refuse it\n"
    "  --version    show the version\n"
    "  --help       show this text\n";

struct DaemonOptions {
    std::string dataFolder;  // empty: the default data folder
    std::string htmlFolder;  // empty: the web server's own choice
    bool trace = false;
    bool help = false;
    std::string language;  // "en" or "ja"; empty: the per-user profile's choice
    bool checkConfig = false;
    std::string checkConfigFile;  // empty: config.xml in the data folder
    std::string publishUrl;       // empty: publish.conf decides
    bool version = false;
    std::string tlsCertFile;  // both empty: https.conf decides
    std::string tlsKeyFile;
    std::string listenAddress = {};  // empty: web.conf decides
    bool setLogin = false;
    std::string loginUser = {};  // of --set-login
};

// Reads the command line (without the program name). False with a message in error when an
// option is unknown or lacks its value.
bool ParseDaemonOptions(const std::vector<std::string_view>& arguments, DaemonOptions& options,
                        std::string& error);

}  // namespace vantrel
