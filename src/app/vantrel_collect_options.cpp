/*
 * Parses the collector's command line into CollectOptions and checks the values MQTT uses: the
 * topic prefix, the shared-subscription group name and the broker URL. --help and --version take
 * no value; every other option takes the next argument, and a later repeat overwrites an earlier
 * one. The checks run after the loop even when --help or --version was given, so a bad value still
 * fails with them.
 */
#include "app/vantrel_collect_options.h"

#include "collect/mqtt_subscriber.h"

namespace vantrel {
namespace {

// Topic levels and share names cannot hold wildcards; a prefix may have several levels.
bool IsTopicText(std::string_view text, bool allowLevels) {
    // Example: "plant/a" passes with allowLevels but not without; "/plant" and "a/#" fail either
    // way.
    return !text.empty() && text.find_first_of("+#") == std::string_view::npos &&
           (allowLevels ? !text.starts_with('/') && !text.ends_with('/')
                        : text.find('/') == std::string_view::npos);
}

}  // namespace

bool ParseCollectOptions(const std::vector<std::string_view>& arguments, CollectOptions& options,
                         std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        std::string* value = nullptr;
        if (argument == "--mqtt") {
            value = &options.mqtt;
        } else if (argument == "--db") {
            value = &options.db;
        } else if (argument == "--prefix") {
            value = &options.prefix;
        } else if (argument == "--group") {
            value = &options.group;
        } else if (argument == "--client-id") {
            value = &options.clientId;
        } else {
            error = "unknown option " + std::string(argument);
            return false;
        }
        // An option given as the last argument has no value.
        if (i + 1 >= arguments.size()) {
            error = std::string(argument) + " needs a value";
            return false;
        }
        *value = arguments[++i];
    }
    // The prefix is always checked, the default included, so --prefix "" is refused.
    if (!IsTopicText(options.prefix, true)) {
        error = "--prefix needs a topic without wildcards or outer slashes";
        return false;
    }
    // An empty group means a plain subscription, so only a named group is checked.
    if (!options.group.empty() && !IsTopicText(options.group, false)) {
        error = "--group needs a name without wildcards or slashes";
        return false;
    }
    // host and port are only used to test that the URL splits; the collector gets the URL
    // unchanged.
    std::string host, port;
    if (!SplitBrokerUrl(options.mqtt, host, port)) {
        error = "--mqtt needs tcp://HOST[:PORT] or mqtt://HOST[:PORT]";
        return false;
    }
    return true;
}

}  // namespace vantrel
