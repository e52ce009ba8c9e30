// HTTPS settings of the web port: https.conf, the command line and the recorder's own
// certificate.

#include "app/https_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../storage/storage_fixture.h"
#include "app/daemon_options.h"
#include "app/https_settings.h"
#include "child_process.h"
#include "web/tls_certificate_openssl.h"
#include "web/tls_session_openssl.h"

namespace vantrel {
namespace {

// A full settings text: "#" comments, spaces around "=" optional, "on" for enabled, and a relative
// key path kept as written. A default HttpsSettings carries kDefaultHstsMaxAge, so a value of 0
// has to come from the text.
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
        // The shared error string is cleared before each case, so the comparison covers only this
        // call's message.
        error.clear();
        EXPECT_FALSE(ParseHttpsSettings(c.text, ignored, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Works in the StorageTest scratch folder, folder_, which ends in a separator as the
// concatenations show. https.conf is written there and Log.txt is read from there.
class HttpsSetupTest : public test::StorageTest {
  protected:
    void WriteSettings(const std::string& text) { test::WriteText(folder_ + "https.conf", text); }
    std::string LogText() const { return test::ReadText(folder_ + "Log.txt"); }
};

// Neither a missing https.conf nor enabled = off turns TLS on, and no key file is made in either
// case.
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

// With HTTPS enabled and no files named, PrepareHttps makes its own certificate. The SHA-256
// fingerprint is 32 bytes written as two hex digits each, joined by colons: 32 * 3 - 1 = 95
// characters. The fingerprint is logged, the key is owner-only, and a second start reuses the same
// certificate.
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
    // The 0777 mask drops the file-type bits, leaving only the permission bits to compare with
    // 0600.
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
    // The command line alone turns HTTPS on, since the first case's https.conf is empty. A
    // certificate without a key is refused whether it comes from the command line or from the
    // file. cert_file and key_file in the file resolve against the data folder, as the expected
    // path folder_ + "garbage.pem" shows.
    const Case cases[] = {
        {"", garbage, garbage, "HTTPS certificate " + garbage},
        {"", garbage, "", "HTTPS needs both a certificate and its key"},
        {"enabled = on\ncert_file = garbage.pem\nkey_file = garbage.pem\n", "", "",
         "HTTPS certificate " + garbage},
        {"enabled = on\nkey_file = garbage.pem\n", "", "",
         "HTTPS needs both a certificate and its key"},
        {"enabled = yes please\n", "", "", "https.conf (line 1"},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        DaemonOptions options;
        // Empty strings here stand for "not given", as in the second case, where only the
        // certificate is set.
        options.tlsCertFile = c.cert;
        options.tlsKeyFile = c.key;
        HttpsStart start;
        std::string error;
        EXPECT_FALSE(PrepareHttps(options, start, error)) << c.settings;
        // Only the leading part of the message is compared; anything after it is not checked.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        // A refused start leaves start.tls null, so a caller never receives a half-made TLS setup.
        EXPECT_EQ(start.tls, nullptr);
    }
}

// A settings file or an own certificate file that is there but cannot be read is a fault,
// never "HTTPS off" or a new certificate over the one users were told to trust. A folder stands
// in for a file the service's user may not open (root opens any file).
TEST_F(HttpsSetupTest, UnreadableFilesStopTheStart) {
    struct Case {
        const char* settings;  // null: https.conf is a folder
        const char* folder;    // a folder in place of this file, or null
        std::string error;
    };
    const Case cases[] = {
        {nullptr, "https.conf", "https.conf (cannot be read: Is a directory)"},
        {"enabled = on\n", "https_key.pem", "HTTPS https_key.pem cannot be read: Is a directory"},
        {"enabled = on\n", "https_cert.pem", "HTTPS https_cert.pem cannot be read: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // https.conf is removed each round, whether it is a file or a folder. Then the first case,
        // with no settings, can put a folder in its place.
        std::filesystem::remove_all(folder_ + "https.conf");
        if (c.settings != nullptr)
            WriteSettings(c.settings);
        // A folder opens but cannot be read as a file, so it yields "Is a directory" even when the
        // test runs as root.
        std::filesystem::create_directory(folder_ + c.folder);
        HttpsStart start;
        std::string error;
        EXPECT_FALSE(PrepareHttps(DaemonOptions{}, start, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(start.tls, nullptr);
        // The folder survives, so PrepareHttps neither replaced the unreadable key or certificate
        // nor made a new one over it.
        EXPECT_TRUE(std::filesystem::is_directory(folder_ + c.folder));
        std::filesystem::remove_all(folder_ + c.folder);
    }
}

// PrepareHttps in a child whose controlling terminal is a pseudo-terminal nobody types into, as
// when the recorder is started from a shell: OpenSSL's own pass-phrase prompt would wait there
// for ever. The error it gives, or "blocked" when it did not end within the safety net.
std::string PrepareOnATerminal(const DaemonOptions& options) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    // The child sets up the terminal and runs PrepareHttps. The parent only reads the pipe, so the
    // child's exit code is never looked at.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // O_NOCTTY keeps the master side from becoming the controlling terminal. setsid must come
        // before the slave is opened so that the slave becomes it.
        const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (setsid() < 0 || terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
            _exit(2);
        // The first terminal a session leader opens becomes its controlling terminal.
        const int user = open(ptsname(terminal), O_RDWR);
        // Standard input now reads from the terminal, where no one ever writes, so any prompt that
        // reads from it would hang.
        if (user < 0 || dup2(user, STDIN_FILENO) < 0)
            _exit(2);
        HttpsStart start;
        std::string error;
        PrepareHttps(options, start, error);
        // The whole message goes out in one write, and the parent reads it with one read of at
        // most 1024 bytes.
        const bool written =
            write(pipeEnds[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
        _exit(written ? 0 : 2);
    }
    close(pipeEnds[1]);
    std::string error = "blocked";
    pollfd ready{pipeEnds[0], POLLIN, 0};
    // The wait is 30000 ms. If fork failed, the result stays "blocked". A child that exits without
    // writing closes the pipe, so poll returns, the read gives 0 bytes and the result is empty.
    if (child > 0 && poll(&ready, 1, 30000) == 1) {
        char text[1024];
        const ssize_t length = read(pipeEnds[0], text, sizeof text);
        error.assign(text, static_cast<size_t>(std::max<ssize_t>(length, 0)));
    }
    close(pipeEnds[0]);
    if (child > 0) {
        // SIGKILL ends a child stuck at a prompt. For one that has already exited it has no
        // effect, and waitpid reaps either.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return error;
}

// Makes a certificate, encrypts its key with openssl pkey -aes256 and confirms that the PEM is
// marked ENCRYPTED. It then expects PrepareHttps, run with a terminal on standard input, to return
// the refusal rather than ask for a pass phrase or hang.
TEST_F(HttpsSetupTest, EncryptedKeyIsRefusedWithoutAPrompt) {
    SelfSignedCertificate created;
    std::string error;
    ASSERT_TRUE(CreateSelfSignedCertificate({"localhost"}, created, error)) << error;
    test::WriteText(folder_ + "cert.pem", created.certificatePem);
    test::WriteText(folder_ + "plain-key.pem", created.keyPem);
    int status = 0;
    test::CommandOutput("openssl pkey -in " + folder_ + "plain-key.pem -aes256 -passout " +
                            "pass:secret -out " + folder_ + "key.pem",
                        status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(test::ReadText(folder_ + "key.pem").find("ENCRYPTED"), std::string::npos);
    DaemonOptions options;
    options.tlsCertFile = folder_ + "cert.pem";
    options.tlsKeyFile = folder_ + "key.pem";
    EXPECT_EQ(PrepareOnATerminal(options),
              "HTTPS key " + folder_ +
                  "key.pem is encrypted: give the recorder a key without a pass phrase");
}

// Only the last three names are fixed. Whatever comes before them, at least none, is not checked.
TEST(OwnCertificateNames, HostLocalhostAndLoopbackAddresses) {
    const std::vector<std::string> names = OwnCertificateNames();
    ASSERT_GE(names.size(), 3u);
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"localhost", "127.0.0.1", "::1"}));
}

}  // namespace
}  // namespace vantrel
