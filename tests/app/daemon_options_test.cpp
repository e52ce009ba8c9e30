/*
 * Table tests for ParseDaemonOptions. Each case gives an argument list and whether it is accepted.
 * For accepted lists, the case also gives the expected value of every option field. A refused list
 * must leave an error message. The second test also reads listenAddress, setLogin and loginUser
 * after a refusal, so those fields must still hold their defaults when parsing fails.
 */
#include "app/daemon_options.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(DaemonOptions, CommandLines) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool accepted;
        // These are positional initialisers, so they follow the declaration order of
        // DaemonOptions. The cases show that order: --data /tmp/d --trace fills the first and
        // third slots, and --html web --help fills the second and fourth.
        DaemonOptions expected;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"--data", "/tmp/d", "--trace"},
         true,
         {"/tmp/d", "", true, false, "", false, "", "", false, "", ""}},
        {{"--html", "web", "--help"},
         true,
         {"", "web", false, true, "", false, "", "", false, "", ""}},
        {{"--data"}, false, {}},
        {{"--data", ""}, false, {}},
        {{"--html"}, false, {}},
        {{"--verbose"}, false, {}},
        {{"/tmp/d"}, false, {}},
        {{"--lang", "en"}, true, {"", "", false, false, "en", false, "", "", false, "", ""}},
        {{"--lang", "ja", "--trace"},
         true,
         {"", "", true, false, "ja", false, "", "", false, "", ""}},
        {{"--lang", "fr"}, false, {}},
        {{"--lang"}, false, {}},
        {{"--check-config"}, true, {"", "", false, false, "", true, "", "", false, "", ""}},
        {{"--check-config", "/tmp/c.xml"},
         true,
         {"", "", false, false, "", true, "/tmp/c.xml", "", false, "", ""}},
        {{"--check-config", "--data", "/d"},
         true,
         {"/d", "", false, false, "", true, "", "", false, "", ""}},
        {{"--publish", "mqtt://127.0.0.1:1883"},
         true,
         {"", "", false, false, "", false, "", "mqtt://127.0.0.1:1883", false, "", ""}},
        {{"--publish", "mqtts://broker"},
         true,
         {"", "", false, false, "", false, "", "mqtts://broker", false, "", ""}},
        {{"--publish"}, false, {}},
        {{"--publish", "http://broker"}, false, {}},
        {{"--publish", "--trace"}, false, {}},
        {{"--version", "--trace"}, true, {"", "", true, false, "", false, "", "", true, "", ""}},
        {{"--tls-cert", "c.pem", "--tls-key", "k.pem"},
         true,
         {"", "", false, false, "", false, "", "", false, "c.pem", "k.pem"}},
        {{"--tls-key", "k.pem"},
         true,
         {"", "", false, false, "", false, "", "", false, "", "k.pem"}},
        {{"--tls-cert"}, false, {}},
        {{"--tls-key", ""}, false, {}},
    };
    for (const Case& c : cases) {
        DaemonOptions options;
        std::string error;
        // Only the first argument labels a failure; several cases share it, so the label narrows
        // the search rather than naming one row.
        const std::string line = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
        // ASSERT ends the test at the first wrong verdict, because the field checks below would
        // compare against the wrong expectation.
        ASSERT_EQ(ParseDaemonOptions(c.arguments, options, error), c.accepted) << line;
        if (c.accepted) {
            EXPECT_EQ(options.dataFolder, c.expected.dataFolder) << line;
            EXPECT_EQ(options.htmlFolder, c.expected.htmlFolder) << line;
            EXPECT_EQ(options.trace, c.expected.trace) << line;
            EXPECT_EQ(options.help, c.expected.help) << line;
            EXPECT_EQ(options.language, c.expected.language) << line;
            EXPECT_EQ(options.checkConfig, c.expected.checkConfig) << line;
            EXPECT_EQ(options.checkConfigFile, c.expected.checkConfigFile) << line;
            EXPECT_EQ(options.publishUrl, c.expected.publishUrl) << line;
            EXPECT_EQ(options.version, c.expected.version) << line;
            EXPECT_EQ(options.tlsCertFile, c.expected.tlsCertFile) << line;
            EXPECT_EQ(options.tlsKeyFile, c.expected.tlsKeyFile) << line;
        } else {
            // Only the presence of a message is checked, not its wording.
            EXPECT_FALSE(error.empty()) << line;
        }
    }
}

TEST(DaemonOptions, ListenAddressAndSetLogin) {
    // --listen takes a literal IPv4 or IPv6 address, with or without brackets, and refuses host
    // names, a port suffix and an empty value. --set-login takes only the user name; a following
    // option is not taken as that name. The parser accepts an empty name and leaves it to the
    // later login check.
    const struct {
        std::vector<std::string_view> arguments;
        bool accepted;
        const char* listen;
        bool setLogin;
        const char* user;
    } cases[] = {
        {{"--listen", "127.0.0.1"}, true, "127.0.0.1", false, ""},
        {{"--listen", "::1"}, true, "::1", false, ""},
        {{"--listen", "[::]"}, true, "[::]", false, ""},
        {{"--listen", "localhost"}, false, "", false, ""},
        {{"--listen", "127.0.0.1:80"}, false, "", false, ""},
        {{"--listen", ""}, false, "", false, ""},
        {{"--listen"}, false, "", false, ""},
        {{"--set-login", "bob", "--data", "/d"}, true, "", true, "bob"},
        // Checked by the login rules later, with their message.
        {{"--set-login", ""}, true, "", true, ""},
        {{"--set-login"}, false, "", false, ""},
        // The password never comes from the command line.
        {{"--set-login", "--data", "/d"}, false, "", false, ""},
    };
    for (const auto& c : cases) {
        DaemonOptions options;
        std::string error;
        // Every case here has at least one argument, so arguments[0] is always there; a second
        // word is added when present.
        const std::string line = std::string(c.arguments[0]) + " " +
                                 (c.arguments.size() > 1 ? std::string(c.arguments[1]) : "");
        ASSERT_EQ(ParseDaemonOptions(c.arguments, options, error), c.accepted) << line;
        // These are compared for refused cases too, where they must stay empty or false.
        EXPECT_EQ(options.listenAddress, c.listen) << line;
        EXPECT_EQ(options.setLogin, c.setLogin) << line;
        EXPECT_EQ(options.loginUser, c.user) << line;
    }
}

}  // namespace
}  // namespace vantrel
