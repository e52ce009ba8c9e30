#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr std::string_view kCollectUsage =
    "Usage: vantrel-collect --mqtt URL --db CONNINFO [--prefix TOPIC] [--group NAME]\n"
    "                       [--client-id ID]\n"
    "       vantrel-collect --version\n"
    "Stores the recorders' MQTT feed in PostgreSQL until SIGINT or SIGTERM.\n"
    "  --mqtt URL        broker, tcp://HOST[:PORT] or mqtt://HOST[:PORT]\n"
    "                    (default: tcp://127.0.0.1:1883)\n"
    "  --db CONNINFO     PostgreSQL connection string, e.g. \"host=db dbname=vantrel\"\n"
    "                    (default: empty, libpq's PG* environment variables and defaults)\n"
    "  --prefix TOPIC    topic prefix of the recorders (default: vantrel)\n"
    "  --group NAME      share the fleet with the other collectors of this group (an MQTT\n"
    "                    shared subscription); without it this collector takes every\n"
    "                    message. Mosquitto 2.0 forgets shared subscriptions when it\n"
    "                    restarts: messages that reach it before the collectors are back\n"
    "                    are dropped\n"
    "  --client-id ID    MQTT client id, naming the broker session that keeps messages\n"
    "                    while the collector is away; unique per collector and stable\n"
    "                    across restarts (default: vantrel-collect-HOSTNAME)\n"
    "  --version         show the version\n"
    "  --help            show this text\n";

struct CollectOptions {
    std::string mqtt = "tcp://127.0.0.1:1883";
    std::string db;
    std::string prefix = "vantrel";
    std::string group;     // empty: a plain subscription
    std::string clientId;  // empty: vantrel-collect-HOSTNAME
    bool help = false;
    bool version = false;
};

// Reads the command line (without the program name). False with a message in error when an
// option is unknown, lacks its value or has one MQTT cannot use in a topic.
bool ParseCollectOptions(const std::vector<std::string_view>& arguments, CollectOptions& options,
                         std::string& error);

}  // namespace vantrel
