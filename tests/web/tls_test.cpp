// The web server over HTTPS: the same answers as over HTTP, only TLS 1.2 and 1.3, a handshake
// bounded by the request head deadline, and plain requests on the HTTPS port redirected.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "web/https_connection.h"
#include "web/tls_certificate_openssl.h"
#include "web/tls_session_openssl.h"
#include "web_fixture.h"

namespace vantrel::test {

namespace {

using namespace std::chrono_literals;

// The HTTPS server in SetUp is given this age, and kHstsLine must carry the same number, since the
// tests look for that exact header line.
constexpr int64_t kTestHstsAge = 600;
constexpr std::string_view kHstsLine = "Strict-Transport-Security: max-age=600\r\n";

// Removes every occurrence of part. After an erase the search restarts at the same index, because
// the rest of the text has moved left: "aXXb" without "X" erases at 1 to give "aXb", finds 1 again
// and ends as "ab".
std::string Without(std::string text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// A TCP connection to the loopback port, or -1.
int Connect(int32_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor is closed here, so the caller only has to check for -1.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closes the connection within the time (a read gives end of file or a
// reset); reading discards whatever arrives.
bool ClosedByServer(int fd, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    // Polls in 100 ms steps, so the deadline is checked at least that often even when nothing
    // arrives; a poll timeout or error just loops until the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0)
            continue;
        char byte[256];
        // Zero (end of file) or a negative result (reset or error) counts as closed; bytes that do
        // arrive are thrown away and waiting goes on.
        if (recv(fd, byte, sizeof byte, 0) <= 0)
            return true;
    }
    return false;
}

// The outcome of a client handshake offering at most the protocol version.
struct HandshakeResult {
    bool done = false;
    int protocol = 0;         // the agreed version when done
    // Reason code of the earliest queued OpenSSL error, compared against SSL_R_ constants by the
    // version test.
    unsigned long alert = 0;  // the reason of the failure otherwise
};

// Uses a fresh client context for each call, with the minimum at TLS 1.0 and the maximum at
// maxVersion, so the client offers exactly the versions up to that one.
HandshakeResult HandshakeWith(int32_t port, int maxVersion) {
    HandshakeResult result;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Level 0 lets the client offer the old versions; refusing them is the server's part.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context, maxVersion);
    // Security level 0 in the cipher string as well, so suites usable with TLS 1.0 and 1.1 are
    // offered too.
    SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    const int fd = Connect(port);
    SSL* session = SSL_new(context);
    SSL_set_fd(session, fd);
    // A 10 s receive timeout keeps SSL_connect from blocking forever if the server never answers.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Emptying the queue first means the error peeked below comes from this handshake.
    ERR_clear_error();
    result.done = SSL_connect(session) == 1;
    if (result.done) {
        result.protocol = SSL_version(session);
    } else {
        result.alert = ERR_GET_REASON(ERR_peek_error());
    }
    // Cleared again so nothing is left in the queue for the next case's handshake.
    ERR_clear_error();
    SSL_free(session);
    close(fd);
    SSL_CTX_free(context);
    return result;
}

class TlsWebFixture : public WebFixture {
  protected:
    void SetUp() override {
        // A client that leaves in the middle of an answer must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        WebFixture::SetUp();
        SelfSignedCertificate created;
        std::string error;
        ASSERT_TRUE(CreateSelfSignedCertificate({"localhost", "127.0.0.1"}, created, error))
            << error;
        certificate_ = (root_ / "cert.pem").string();
        std::ofstream(certificate_) << created.certificatePem;
        std::ofstream(root_ / "key.pem") << created.keyPem;
        tls_ = CTlsContext::Load(certificate_, (root_ / "key.pem").string(), error);
        ASSERT_NE(tls_, nullptr) << error;
        WebOptions options{(root_ / "html").string(), "127.0.0.1"};
        options.tls = tls_;
        options.hstsMaxAge = kTestHstsAge;
        https_ = std::make_unique<CWeb>(routes_, config_, std::move(options));
        https_->Start();
        // Waits up to 500 × 10 ms = 5 s for the server to bind; a BoundPort of 0 means it has not
        // bound yet.
        for (int i = 0; i < 500 && https_->BoundPort() == 0; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(https_->BoundPort(), 0);
    }

    void TearDown() override {
        // The HTTPS server is stopped before the base teardown, the reverse of the order SetUp
        // used.
        https_.reset();
        WebFixture::TearDown();
    }

    int32_t HttpsPort() const { return https_->BoundPort(); }

    // curl's output (with -i the header too) for the path on the plain or the HTTPS server.
    std::string Curl(bool https, const std::string& arguments, int& status) {
        // Every "{base}" in arguments becomes this scheme, address and port, so one argument
        // string serves both servers. --cacert lets curl verify the self-signed certificate.
        const std::string base = https ? "https://127.0.0.1:" + std::to_string(HttpsPort())
                                       : "http://127.0.0.1:" + std::to_string(Port());
        std::string command = "curl -s --max-time 30 --cacert " + certificate_ + " -u " +
                              kCredentials + " " + arguments;
        for (size_t at = command.find("{base}"); at != std::string::npos;
             at = command.find("{base}"))
            command.replace(at, 6, base);
        return CommandOutput(command, status);
    }

    std::string certificate_;
    std::shared_ptr<const CTlsContext> tls_;
    std::unique_ptr<CWeb> https_;
};

TEST_F(TlsWebFixture, AnswersOverHttpsAreThoseOverHttp) {
    sizedLength_ = 5000;
    int status = 0;
    const std::string head = Curl(false, "-I {base}/style.css", status);
    const size_t modified = head.find("Last-Modified: ");
    ASSERT_NE(modified, std::string::npos) << head;
    // 15 is the length of "Last-Modified: " and 29 is the length of an HTTP date such as "Sun, 06
    // Nov 1994 08:49:37 GMT". The date is sent back in the not-modified case.
    const std::string date = head.substr(modified + 15, 29);
    struct Case {
        const char* name;
        std::string arguments;
    };
    const Case cases[] = {
        {"static page", "-i {base}/index.html"},
        {"static script, gzip", "-i -H 'Accept-Encoding: gzip' {base}/app.js"},
        {"not modified", "-i -H 'If-Modified-Since: " + date + "' {base}/style.css"},
        {"virtual JSON, gzip", "-i {base}/sized.json"},
        {"virtual JSON", "-i {base}/count.json"},
        {"missing", "-i {base}/missing.html"},
        {"HEAD", "-I {base}/notes.txt"},
        {"POST", "-i -d 'hello' {base}/comment.txt"},
        // One connection for both: curl reports how many it had to open for each transfer.
        {"keep-alive", "-i -w 'connects %{num_connects}\\n' {base}/index.html {base}/app.js"},
    };
    // Each case runs on both servers. The HTTPS answer must hold the exact HSTS line and the plain
    // one must not; once that line is removed, the two outputs must match byte for byte.
    for (const Case& c : cases) {
        int plainStatus = 0;
        int httpsStatus = 0;
        const std::string plain = Curl(false, c.arguments, plainStatus);
        const std::string https = Curl(true, c.arguments, httpsStatus);
        EXPECT_EQ(plainStatus, 0) << c.name;
        EXPECT_EQ(httpsStatus, 0) << c.name;
        EXPECT_FALSE(plain.empty()) << c.name;
        EXPECT_NE(https.find(kHstsLine), std::string::npos) << c.name << "\n" << https;
        EXPECT_EQ(plain.find("Strict-Transport-Security"), std::string::npos) << c.name;
        EXPECT_EQ(Without(https, kHstsLine), plain) << c.name;
    }
    const std::string reused = Curl(
        true, "-w '%{num_connects} ' -o /dev/null {base}/index.html -o /dev/null {base}/app.js",
        status);
    // "1 0 " means the first transfer opened one connection and the second opened none, so the TLS
    // connection was kept.
    EXPECT_EQ(reused, "1 0 ");
}

TEST_F(TlsWebFixture, OnlyTls12AndTls13AreAccepted) {
    struct Case {
        int offered;
        bool accepted;
    };
    for (const Case c : {Case{TLS1_VERSION, false}, Case{TLS1_1_VERSION, false},
                         Case{TLS1_2_VERSION, true}, Case{TLS1_3_VERSION, true}}) {
        const HandshakeResult result = HandshakeWith(HttpsPort(), c.offered);
        EXPECT_EQ(result.done, c.accepted) << c.offered;
        if (c.accepted) {
            // The agreed version equals the highest one offered, so the server picks the newest
            // version the client allows.
            EXPECT_EQ(result.protocol, c.offered);
        } else {
            // The server's refusal, not a client that could not offer the version at all.
            EXPECT_EQ(result.alert, static_cast<unsigned long>(SSL_R_TLSV1_ALERT_PROTOCOL_VERSION))
                << c.offered;
        }
    }
}

TEST_F(TlsWebFixture, StalledHandshakesLoseTheirSlotsWhileOthersAreServed) {
    // A silent client, and one that trickles a ClientHello a byte at a time, each byte well
    // within the receive limit: only the head deadline can end it.
    const int silent = Connect(HttpsPort());
    const int trickling = Connect(HttpsPort());
    ASSERT_GE(silent, 0);
    ASSERT_GE(trickling, 0);
    const std::string hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    std::atomic<bool> trickleClosed{false};
    std::thread trickle([&] {
        // At most 100 bytes, each followed by up to 200 ms of waiting for a close, so the thread
        // ends within about 20 s. After the hello bytes it sends filler 'x'. It stops as soon as a
        // send fails or the server closes.
        for (int i = 0; i < 100 && !trickleClosed; ++i) {
            const char byte = i < static_cast<int>(hello.size()) ? hello[i] : 'x';
            if (send(trickling, &byte, 1, MSG_NOSIGNAL) != 1 || ClosedByServer(trickling, 200ms))
                trickleClosed = true;
        }
    });
    int status = 0;
    // This request is served while both stalled handshakes still hold their connections.
    const std::string served = Curl(true, "-i {base}/index.html", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(served.find("index</body>"), std::string::npos);
    // 20 s leaves room for the head deadline to end the silent connection.
    EXPECT_TRUE(ClosedByServer(silent, 20s));
    trickle.join();
    EXPECT_TRUE(trickleClosed);
    close(silent);
    close(trickling);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Slots come back only after the server notices the closes, so this polls every 20 ms for up
    // to 10 s rather than checking once.
    while (https_->FreeSlotCount() < kSlotCount - 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(https_->FreeSlotCount(), kSlotCount - 1);
}

TEST_F(TlsWebFixture, PlainRequestOnHttpsPortIsRedirected) {
    HttpClient client(HttpsPort());
    const std::string host = "127.0.0.1:" + std::to_string(HttpsPort());
    ASSERT_TRUE(client.Send("GET /sub/page.html?x=1 HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    const HttpAnswer answer = client.Read();
    ASSERT_TRUE(answer.received);
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 301");
    EXPECT_EQ(answer.headers.at("Location"), "https://" + host + "/sub/page.html?x=1");
    // The connection is closed after the redirect, with no further answer.
    EXPECT_TRUE(client.ClosedWithoutAnswer());
}

TEST(HttpsRedirect, PointsAtTheSamePathOverHttps) {
    struct Case {
        const char* head;
        int32_t port;
        const char* location;
    };
    // The cases show how the answer is built. A Host header is matched in any case and trimmed,
    // and port 443 is left out. When Host is missing or holds spaces or angle brackets, localhost
    // is used. Other headers are never copied into the answer. An absolute-form target, or a
    // request line broken by CR or LF, redirects to "/".
    const Case cases[] = {
        {"GET /a.html HTTP/1.1\r\nHost: rec.local:8443\r\n\r\n", 8443,
         "https://rec.local:8443/a.html"},
        {"GET /a.html HTTP/1.1\r\nhost:  rec.local \r\n\r\n", 443, "https://rec.local/a.html"},
        {"GET / HTTP/1.1\r\nHost: [::1]:38080\r\n\r\n", 38080, "https://[::1]:38080/"},
        {"GET /x HTTP/1.1\r\nUser-Agent: t\r\n\r\n", 38080, "https://localhost:38080/x"},
        {"GET /x HTTP/1.1\r\nHost: evil\r\nSet-Cookie: a\r\n\r\n", 38080, "https://evil:38080/x"},
        {"GET /x HTTP/1.1\r\nHost: a b<c>\r\n\r\n", 38080, "https://localhost:38080/x"},
        {"GET http://other/x HTTP/1.1\r\nHost: rec\r\n\r\n", 38080, "https://rec:38080/"},
        {"GET\r\n\r\n", 38080, "https://localhost:38080/"},
        {"GET /a\nSet-Cookie:x HTTP/1.1\r\n\r\n", 38080, "https://localhost:38080/"},
        {"GET /a\rb HTTP/1.1\r\nHost: rec\r\n\r\n", 38080, "https://rec:38080/"},
    };
    for (const Case& c : cases) {
        const std::string answer = HttpsRedirectAnswer(c.head, c.port);
        EXPECT_EQ(answer, "HTTP/1.0 301\r\nLocation: " + std::string(c.location) + "\r\n" +
                              std::string(kSecurityHeaderLines) + "Connection: close\r\n\r\n")
            << c.head;
    }
}

TEST(TlsContext, RefusesFilesThatAreNoCertificateOrDoNotMatch) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vantrel_tls_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SelfSignedCertificate first;
    SelfSignedCertificate second;
    std::string error;
    ASSERT_TRUE(CreateSelfSignedCertificate({"localhost"}, first, error));
    // Two separate certificates, so the second key does not match the first certificate.
    ASSERT_TRUE(CreateSelfSignedCertificate({"localhost"}, second, error));
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    const std::string certificate = write("cert.pem", first.certificatePem);
    const std::string key = write("key.pem", first.keyPem);
    const std::string otherKey = write("other.pem", second.keyPem);
    const std::string garbage = write("garbage.pem", "not a certificate\n");
    struct Case {
        std::string certificate;
        std::string key;
        bool loads;
    };
    const Case cases[] = {
        {certificate, key, true},
        {certificate, otherKey, false},
        {garbage, key, false},
        {certificate, garbage, false},
        {(folder / "missing.pem").string(), key, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an error left over from the case before cannot count.
        error.clear();
        const auto tls = CTlsContext::Load(c.certificate, c.key, error);
        EXPECT_EQ(tls != nullptr, c.loads) << c.certificate << " " << c.key;
        EXPECT_EQ(error.empty(), c.loads) << error;
    }
    std::filesystem::remove_all(folder);
}

// Names that are IP addresses get the IP: prefix and all others get DNS:. They are joined with
// commas in the order given.
TEST(SelfSignedCertificate, NamesEveryHostAndAddress) {
    EXPECT_EQ(SubjectAltNames({"rec", "localhost", "127.0.0.1", "::1"}),
              "DNS:rec,DNS:localhost,IP:127.0.0.1,IP:::1");
}

}  // namespace

}  // namespace vantrel::test
