/*
 * Walks the command line once, left to right, filling the caller's DaemonOptions as it goes. An
 * option that takes a value consumes the next argument by advancing i. The first unknown option or
 * bad value stops the walk with a message in error, leaving the options read before it already
 * set. A repeated option overwrites the earlier value.
 */
#include "app/daemon_options.h"

#include "publish/publish_settings.h"
#include "web/listen_address.h"

namespace vantrel {

bool ParseDaemonOptions(const std::vector<std::string_view>& arguments, DaemonOptions& options,
                        std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--data" || argument == "--html") {
            // SetDataFolder takes an empty path as "the default"; an explicit one must not be.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = std::string(argument) + " needs a folder";
                return false;
            }
            (argument == "--data" ? options.dataFolder : options.htmlFolder) = arguments[++i];
        } else if (argument == "--tls-cert" || argument == "--tls-key") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = std::string(argument) + " needs a file";
                return false;
            }
            (argument == "--tls-cert" ? options.tlsCertFile : options.tlsKeyFile) = arguments[++i];
        } else if (argument == "--listen") {
            // The parsed address only serves as a check and is dropped; options keeps the text as
            // it was given.
            ListenAddress address{};
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() ||
                !ParseListenAddress(arguments[i + 1], 0, address)) {
                error = "--listen needs an IPv4 or IPv6 address";
                return false;
            }
            options.listenAddress = arguments[++i];
        } else if (argument == "--set-login") {
            // The password is never taken from the command line, where other users see it.
            if (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--")) {
                // A following "--" argument is not taken as the user, so "--set-login --trace" is
                // refused rather than setting a login named "--trace".
                error = "--set-login needs a user name (the password is read from standard input)";
                return false;
            }
            options.setLogin = true;
            options.loginUser = arguments[++i];
        } else if (argument == "--lang") {
            // Only the exact codes pass; "EN" or "en-GB" is refused.
            if (i + 1 >= arguments.size() ||
                (arguments[i + 1] != "en" && arguments[i + 1] != "ja")) {
                error = "--lang needs en or ja";
                return false;
            }
            options.language = arguments[++i];
        } else if (argument == "--publish") {
            BrokerAddress address;
            // As with --listen, the parsed broker is only a check; options keeps the URL text.
            if (i + 1 >= arguments.size() || !ParseBrokerUrl(arguments[i + 1], address)) {
                error = "--publish needs mqtt://host[:port] or mqtts://host[:port]";
                return false;
            }
            options.publishUrl = arguments[++i];
        } else if (argument == "--check-config") {
            options.checkConfig = true;
            // The file is optional, so a following option is not taken for it.
            if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
                // "--check-config my.xml" takes the file, while "--check-config --trace" leaves it
                // empty, so config.xml of the data folder is checked.
                options.checkConfigFile = arguments[++i];
            }
        } else {
            // Any other argument ends parsing, including a bare value with no option before it.
            error = "unknown option " + std::string(argument);
            return false;
        }
    }
    // Reached only when every argument was taken; help and version are only recorded here, and
    // acting on them is the caller's task.
    return true;
}

}  // namespace vantrel
