/*
 * Tests how a web access settings text is parsed and how PrepareWebAccess turns a web.conf file in
 * the fixture's folder, together with DaemonOptions, into WebOptions. The parse test runs a table
 * of texts through ParseWebAccessSettings: accepted texts fill listen and allowedHosts, and
 * refused ones report an error that starts with "line ". The file tests call PrepareWebAccess
 * again and again on the same WebOptions. They cover a missing file, values taken from the file, a
 * command-line address that wins over the file, and a file that cannot be read or parsed.
 */
#include "app/web_access_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../storage/storage_fixture.h"
#include "app/daemon_options.h"
#include "web/web.h"

namespace vantrel {
namespace {

// listen takes only IP literals: IPv4, IPv6 and bracketed IPv6. Names, an octet above 255, empty
// values, empty list items, spaces, slashes, a leading dot, unknown keys and a line without '='
// are all refused.
TEST(WebAccessSettings, KeysAndTheirValues) {
    const struct {
        const char* text;
        bool accepted;
        const char* listen;
        std::vector<std::string> hosts;
    } cases[] = {
        {"", true, "", {}},
        {"listen = 192.0.2.7\n", true, "192.0.2.7", {}},
        {"listen = ::1\n", true, "::1", {}},
        {"listen = [::]\n", true, "[::]", {}},
        {"listen = 0.0.0.0\n", true, "0.0.0.0", {}},
        {"allowed_hosts = recorder, plant-7.example.net\n",
         true,
         "",
         {"recorder", "plant-7.example.net"}},
        {"# a comment\nallowed_hosts=recorder\nlisten=127.0.0.1\n",
         true,
         "127.0.0.1",
         {"recorder"}},
        {"listen = recorder.local\n", false, "", {}},
        {"listen = 256.1.1.1\n", false, "", {}},
        {"listen =\n", false, "", {}},
        {"allowed_hosts =\n", false, "", {}},
        {"allowed_hosts = recorder,,other\n", false, "", {}},
        {"allowed_hosts = rec order\n", false, "", {}},
        {"allowed_hosts = evil.example/x\n", false, "", {}},
        {"allowed_hosts = .example\n", false, "", {}},
        {"port = 80\n", false, "", {}},
        {"listen 127.0.0.1\n", false, "", {}},
    };
    for (const auto& c : cases) {
        WebAccessSettings settings;
        std::string error;
        EXPECT_EQ(ParseWebAccessSettings(c.text, settings, error), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(settings.listen, c.listen) << c.text;
            EXPECT_EQ(settings.allowedHosts, c.hosts) << c.text;
        } else {
            // rfind from position 0 is a prefix test, so each refusal must name its line.
            EXPECT_EQ(error.rfind("line ", 0), 0u) << c.text << error;
        }
    }
}

using WebAccessFileTest = test::StorageTest;

TEST_F(WebAccessFileTest, FileAndCommandLineDecideTheAddressAndNames) {
    DaemonOptions options;
    WebOptions web;
    std::string error;
    // No file: every address, no extra names.
    ASSERT_TRUE(PrepareWebAccess(options, web, error)) << error;
    EXPECT_EQ(web.bindAddress, "");
    EXPECT_TRUE(web.allowedHosts.empty());

    // The file is written between calls on the same WebOptions, so the later call replaces the
    // values of the earlier one.
    std::ofstream(folder_ + "web.conf") << "listen = ::1\nallowed_hosts = recorder\n";
    ASSERT_TRUE(PrepareWebAccess(options, web, error)) << error;
    EXPECT_EQ(web.bindAddress, "::1");
    EXPECT_EQ(web.allowedHosts, std::vector<std::string>{"recorder"});
    // listenAddress from the options overrides the file's listen, while the file is still read.
    options.listenAddress = "127.0.0.1";
    ASSERT_TRUE(PrepareWebAccess(options, web, error)) << error;
    EXPECT_EQ(web.bindAddress, "127.0.0.1");
}

TEST_F(WebAccessFileTest, AFileThatCannotBeReadOrParsedIsAnError) {
    DaemonOptions options;
    WebOptions web;
    std::string error;
    std::ofstream(folder_ + "web.conf") << "listen = everywhere\n";
    EXPECT_FALSE(PrepareWebAccess(options, web, error));
    // The error is the file name followed by the parser's message in parentheses.
    EXPECT_EQ(error, "web.conf (line 1: \"everywhere\" refused for listen)");

    // Something that is there but cannot be read as a file is not "no file".
    std::filesystem::remove(folder_ + "web.conf");
    // A directory at the file's path exists but cannot be read, so it must fail instead of
    // counting as no file.
    std::filesystem::create_directory(folder_ + "web.conf");
    error.clear();
    EXPECT_FALSE(PrepareWebAccess(options, web, error));
    EXPECT_EQ(error.rfind("web.conf (cannot be read", 0), 0u) << error;
}

}  // namespace
}  // namespace vantrel
