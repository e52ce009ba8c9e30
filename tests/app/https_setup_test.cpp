// HTTPS settings of the web port: https.conf, the command line and the recorder's own
// certificate.

#include "app/https_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../storage/storage_fixture.h"
#include "app/daemon_options.h"
#include "app/https_settings.h"
#include "web/tls_session_openssl.h"

namespace vantrel {
namespace {

TEST(HttpsSettings, ReadsEveryKeyAndRefusesFaults) {
    HttpsSettings settings;
    std::string error;
    ASSERT_TRUE(
        ParseHttpsSettings("# comment\nenabled = on\ncert_file = /etc/c.pem\n"
                           "key_file=k.pem\nhsts_max_age = 0\n",
                           settings, error))
        << error;
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.certFile, "/etc/c.pem");
    EXPECT_EQ(settings.keyFile, "k.pem");
    EXPECT_EQ(settings.hstsMaxAge, 0);
    EXPECT_EQ(HttpsSettings{}.hstsMaxAge, kDefaultHstsMaxAge);

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"enabled = maybe\n", "line 1: \"maybe\" refused for enabled"},
        {"\nhsts_max_age = -1\n", "line 2: \"-1\" refused for hsts_max_age"},
        {"hsts_max_age = 1d\n", "line 1: \"1d\" refused for hsts_max_age"},
        {"port = 443\n", "line 1: unknown key \"port\""},
        {"enabled\n", "line 1: no \"=\""},
    };
    for (const Case& c : cases) {
        HttpsSettings ignored;
        error.clear();
        EXPECT_FALSE(ParseHttpsSettings(c.text, ignored, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

class HttpsSetupTest : public test::StorageTest {
  protected:
    void WriteSettings(const std::string& text) { test::WriteText(folder_ + "https.conf", text); }
    std::string LogText() const { return test::ReadText(folder_ + "Log.txt"); }
};

TEST_F(HttpsSetupTest, PlainHttpUnlessAskedFor) {
    HttpsStart start;
    std::string error;
    ASSERT_TRUE(PrepareHttps(DaemonOptions{}, start, error)) << error;
    EXPECT_EQ(start.tls, nullptr);
    WriteSettings("enabled = off\n");
    ASSERT_TRUE(PrepareHttps(DaemonOptions{}, start, error)) << error;
    EXPECT_EQ(start.tls, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "https_key.pem"));
}

TEST_F(HttpsSetupTest, OwnCertificateIsMadeOnceWithAnOwnerOnlyKey) {
    WriteSettings("enabled = on\nhsts_max_age = 60\n");
    HttpsStart first;
    std::string error;
    ASSERT_TRUE(PrepareHttps(DaemonOptions{}, first, error)) << error;
    ASSERT_NE(first.tls, nullptr);
    EXPECT_EQ(first.hstsMaxAge, 60);
    // 32 bytes as hexadecimal pairs joined by colons.
    EXPECT_EQ(first.fingerprint.size(), 32u * 3 - 1);
    EXPECT_NE(LogText().find(" HTTPS certificate SHA-256 " + first.fingerprint + "\n"),
              std::string::npos);
    struct stat key {};
    ASSERT_EQ(stat((folder_ + "https_key.pem").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    HttpsStart second;
    ASSERT_TRUE(PrepareHttps(DaemonOptions{}, second, error)) << error;
    EXPECT_EQ(second.fingerprint, first.fingerprint);
}

TEST_F(HttpsSetupTest, BadCertificatesAndHalfSettingsStopTheStart) {
    std::ofstream(folder_ + "garbage.pem") << "not a certificate\n";
    const std::string garbage = folder_ + "garbage.pem";
    struct Case {
        const char* settings;
        std::string cert;
        std::string key;
        std::string error;
    };
    const Case cases[] = {
        {"", garbage, garbage, "certificate " + garbage},
        {"", garbage, "", "HTTPS needs both a certificate and its key"},
        {"enabled = on\ncert_file = garbage.pem\nkey_file = garbage.pem\n", "", "",
         "certificate " + garbage},
        {"enabled = on\nkey_file = garbage.pem\n", "", "",
         "HTTPS needs both a certificate and its key"},
        {"enabled = yes please\n", "", "", "https.conf (line 1"},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        DaemonOptions options;
        options.tlsCertFile = c.cert;
        options.tlsKeyFile = c.key;
        HttpsStart start;
        std::string error;
        EXPECT_FALSE(PrepareHttps(options, start, error)) << c.settings;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(start.tls, nullptr);
    }
}

TEST(OwnCertificateNames, HostLocalhostAndLoopbackAddresses) {
    const std::vector<std::string> names = OwnCertificateNames();
    ASSERT_GE(names.size(), 3u);
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"localhost", "127.0.0.1", "::1"}));
}

}  // namespace
}  // namespace vantrel
