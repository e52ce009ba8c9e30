/*
 * Drives the fixture's CWeb over real loopback connections. Each test writes raw request bytes
 * through HttpClient and checks the parsed answer, its headers, whether the connection stays open,
 * and the handler counters the fixture keeps. Static paths come from the scratch html folder and
 * virtual paths from the handlers registered in SetUp, whose output the tests steer through the
 * fixture's atomics; the gate handler holds requests open to fill slots. The later tests build
 * extra CWeb instances on the same config to check restarting on a new port, retrying a taken
 * port, port probing, and how a Stop interleaves with a restart through SteppedWeb's step hook.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "web/port_probe.h"
#include "web_fixture.h"

namespace vantrel::test {
namespace {

using std::chrono::milliseconds;

using WebServerTest = WebFixture;

// Builds a POST head with valid credentials, the given header line (which may be empty) and the
// closing blank line; the caller appends any body.
std::string Post(const std::string& path, const std::string& lengthHeader) {
    return "POST " + path + " HTTP/1.1\r\nAuthorization: Basic " + Base64(kCredentials) + "\r\n" +
           lengthHeader + "\r\n";
}

// The second request has neither a path nor a version, yet gets index.html just as "/" does. The
// 1.1 answer keeps the connection and carries no Connection header.
TEST_F(WebServerTest, RootAndEmptyPathServeIndexWithInlineDisposition) {
    for (const std::string& request :
         {Get("/", kCredentials),
          std::string("GET \r\nAuthorization: Basic ") + Base64(kCredentials) + "\r\n\r\n"}) {
        const HttpAnswer answer = Fetch(request);
        ASSERT_TRUE(answer.received) << request;
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 200");
        EXPECT_EQ(answer.body, "<html><body>index</body></html>\n");
        EXPECT_EQ(answer.headers.at("Content-Type"), "text/html");
        EXPECT_EQ(answer.headers.at("Content-Disposition"), "inline; filename=/index.html");
        EXPECT_EQ(answer.headers.at("Cache-Control"), "no-cache");
        EXPECT_TRUE(answer.Has("Last-Modified"));
        EXPECT_FALSE(answer.Has("Connection"));
    }
}

// The query is removed before the file lookup and before the type is chosen. "?.html" leaves
// count.json as JSON without a disposition, and "?f=.json" leaves data.bin as octet-stream, sent
// as an attachment.
TEST_F(WebServerTest, QueryIsCutForTheFileAndForTheType) {
    HttpAnswer answer = Fetch(Get("/index.html?x=1", kCredentials));
    EXPECT_EQ(answer.body, "<html><body>index</body></html>\n");
    answer = Fetch(Get("/count.json?.html", kCredentials));
    EXPECT_EQ(answer.body, "{\"ok\":1}");
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/json; charset=utf-8");
    EXPECT_FALSE(answer.Has("Content-Disposition"));
    answer = Fetch(Get("/data.bin?f=.json", kCredentials));
    EXPECT_EQ(answer.body, "xyz");
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/octet-stream");
    answer = Fetch(Get("/data.bin", kCredentials));
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/octet-stream");
    EXPECT_EQ(answer.headers.at("Content-Disposition"), "attachment; filename=/data.bin");
}

// The handler gets the path with its query. A path longer than 127 characters is cut, so the
// 127-character route still matches and sees only its own name.
TEST_F(WebServerTest, VirtualFileSeesQueryAndLongPathIsCutTo127) {
    HttpAnswer answer = Fetch(Get("/count.json?code=5", kCredentials));
    EXPECT_EQ(answer.body, "{\"ok\":1}");
    EXPECT_EQ(LastRequest(), "/count.json?code=5");

    const std::string stored = "/" + std::string(126, 'p');
    answer = Fetch(Get(stored + "tail-that-is-cut", kCredentials));
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200");
    EXPECT_EQ(LastRequest(), stored);
}

// Every variant gives 404 with no secret text. This covers encoded or doubled separators,
// backslashes, a path without a leading slash, the symlink, directories, and even a ".." that
// would stay inside the folder.
TEST_F(WebServerTest, NothingOutsideTheHtmlFolderIsServed) {
    // secret.txt sits next to the html folder; link.txt inside it points there.
    for (const char* path :
         {"/../secret.txt", "//../secret.txt", "/sub/../../secret.txt", "/sub//..//../secret.txt",
          "/..%2fsecret.txt", "/%2e%2e/secret.txt", "/%2e%2e%2fsecret.txt", "/.%2e/secret.txt",
          "/..\\secret.txt", "../secret.txt", "/link.txt", "/sub/../index.html", "//etc/passwd",
          "/sub", "/sub/"}) {
        const HttpAnswer answer = Fetch(Get(path, kCredentials));
        EXPECT_EQ(answer.statusLine, "HTTP/1.0 404") << path;
        EXPECT_EQ(answer.body.find("secret"), std::string::npos) << path;
    }
    // Doubled separators that stay inside the folder are harmless.
    EXPECT_EQ(Fetch(Get("//sub//page.html", kCredentials)).body, "<p>sub</p>");
    // A virtual file may still carry "..".
    EXPECT_EQ(Fetch(Get("/a..b.json", kCredentials)).statusLine, "HTTP/1.1 200");
}

// A 0-byte static file counts as missing. Its 404 has no body and keeps the connection, saying so
// with the keep-alive headers.
TEST_F(WebServerTest, EmptyStaticFileIsMissingUnlessVirtual) {
    // empty.txt exists as a 0-byte file and as a virtual file: the virtual one answers.
    EXPECT_EQ(Fetch(Get("/empty.txt", kCredentials)).body, "{\"ok\":1}");
    WriteFile("html/none.txt", "");
    const HttpAnswer answer = Fetch(Get("/none.txt", kCredentials));
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 404");
    EXPECT_EQ(answer.headerText,
              "HTTP/1.0 404\r\n" + std::string(kSecurityHeaderLines) +
                  "Connection: keep-alive\r\nKeep-Alive: timeout=1\r\nContent-Length: 0\r\n\r\n");
}

// Each case sets the login and password, then fetches with the given Basic credentials. The login
// compares case-sensitively, and the password must match exactly, length included. When nothing is
// configured, a request with or without the header is admitted.
TEST_F(WebServerTest, CredentialsAreChecked) {
    struct Case {
        const char* login;
        const char* password;
        std::string credentials;  // empty: no Authorization header
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"user", "pass", "user:pass", true},
        {"user", "pass", "", false},
        {"user", "pass", "user:pas", false},
        {"user", "pass", "User:pass", false},
        {"user", "pass", "user:passx", false},
        {"user", "pass", "user", false},
        {"user", "", "user", true},  // no colon: empty password
        {"", "", "", true},          // nothing configured: no header needed
        {"", "", ":", true},
        {"user", "pass", "user:pass:", false},  // a colon after the first belongs to the password
    };
    for (const Case& c : cases) {
        SetWebSettings(c.login, c.password, 0);
        const HttpAnswer answer = Fetch(Get("/notes.txt", c.credentials));
        EXPECT_EQ(answer.statusLine, c.admitted ? "HTTP/1.1 200" : "HTTP/1.0 401")
            << c.login << "/" << c.password << " with '" << c.credentials << "'";
    }
    SetWebSettings(kUser, kPassword, 0);
    // Without an Authorization header, the 401 carries the Basic challenge. Content-Length 52 is
    // the body's size: 12 for the two opening tags, 22 for the text, 2 for the CRLF, 14 for the
    // closing tags and 2 for the last CRLF.
    const HttpAnswer challenge = Fetch(Get("/notes.txt"));
    EXPECT_EQ(challenge.headerText, "HTTP/1.0 401\r\n" + std::string(kSecurityHeaderLines) +
                                        "WWW-Authenticate: Basic realm=\"VTR1\"\r\nContent-Type: "
                                        "text/html\r\nConnection: keep-alive\r\nKeep-Alive: "
                                        "timeout=1\r\nContent-Length: 52\r\n\r\n");
    EXPECT_EQ(challenge.body, "<HTML><BODY>Authorization Required\r\n</BODY></HTML>\r\n");
}

// The first request sends a wrong Authorization header and then a right one, and it is admitted,
// so the last header counts. After the password changes, the next request on the same open
// connection is refused.
TEST_F(WebServerTest, LastAuthorizationHeaderCountsAndLoginChangeAppliesToOpenConnection) {
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(
        Get("/notes.txt", "bad:bad", "Authorization: Basic " + Base64(kCredentials) + "\r\n")));
    EXPECT_EQ(client.Read().statusLine, "HTTP/1.1 200");
    SetWebSettings(kUser, "changed", 0);
    ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials)));
    EXPECT_EQ(client.Read().statusLine, "HTTP/1.0 401");
}

TEST_F(WebServerTest, IfModifiedSinceOnlyExactAndOnlyForListedTypes) {
    const HttpAnswer first = Fetch(Get("/style.css", kCredentials));
    ASSERT_TRUE(first.Has("Last-Modified"));
    const std::string stamp = first.headers.at("Last-Modified");
    // 29 characters ending in " GMT" is the fixed-width HTTP date form.
    EXPECT_EQ(stamp.size(), 29u);
    EXPECT_EQ(stamp.substr(stamp.size() - 4), " GMT");

    HttpClient client(Port());
    ASSERT_TRUE(
        client.Send(Get("/style.css", kCredentials, "If-Modified-Since: " + stamp + "\r\n")));
    const HttpAnswer notModified = client.Read();
    // A 304 carries only the security lines and the keep-alive pair, with no length and no body.
    EXPECT_EQ(notModified.headerText,
              "HTTP/1.0 304\r\n" + std::string(kSecurityHeaderLines) +
                  "Connection: keep-alive\r\nKeep-Alive: timeout=1\r\n\r\n");

    std::string other = stamp;
    // Changes the last digit of the seconds, the character just before " GMT", so the stamp names
    // a different second. That stamp, a stamp one character short and an empty value all get the
    // full file, so only an exact match yields 304.
    other[other.size() - 5] = other[other.size() - 5] == '0' ? '1' : '0';
    for (const std::string& since : {other, stamp.substr(0, 28), std::string()}) {
        const HttpAnswer full =
            Fetch(Get("/style.css", kCredentials, "If-Modified-Since: " + since + "\r\n"));
        EXPECT_EQ(full.statusLine, "HTTP/1.1 200") << since;
        EXPECT_EQ(full.body.size(), 200u);
    }
    // Text files get neither Last-Modified nor 304.
    const HttpAnswer text =
        Fetch(Get("/notes.txt", kCredentials, "If-Modified-Since: " + stamp + "\r\n"));
    // notes.txt is text: it gets no Last-Modified, is marked no-store, and its If-Modified-Since
    // is ignored.
    EXPECT_EQ(text.statusLine, "HTTP/1.1 200");
    EXPECT_FALSE(text.Has("Last-Modified"));
    EXPECT_EQ(text.headers.at("Cache-Control"), "no-store");
}

// Each answer is followed by a request for notes.txt on the same connection. Keeps means that
// request is answered; otherwise the server must close without answering it. The connection
// survives only when the whole request was read and the client did not ask for a close. An unread
// body, an oversized or chunked POST, or a POST refused before its body is read all end it.
TEST_F(WebServerTest, StatusAnswerKeepsTheConnectionOnlyAfterAWholeRequest) {
    const std::string stamp = Fetch(Get("/style.css", kCredentials)).headers.at("Last-Modified");
    const std::string since = "If-Modified-Since: " + stamp + "\r\n";
    struct Case {
        std::string request;
        const char* status;
        bool keeps;
    };
    // 33554433 is one byte over 32 MiB (33554432), which the server answers with 413.
    const std::vector<Case> cases = {
        {Get("/style.css", kCredentials, since), "HTTP/1.0 304", true},
        {Get("/missing.txt", kCredentials), "HTTP/1.0 404", true},
        {Get("/notes.txt"), "HTTP/1.0 401", true},
        {Post("/comment.txt", "Content-Length: 5\r\n") + "hello", "HTTP/1.0 200", true},
        {Post("/nothing.txt", "Content-Length: 2\r\n") + "hi", "HTTP/1.0 400", true},
        // The client asked for the close.
        {Get("/style.css", kCredentials, since + "Connection: close\r\n"), "HTTP/1.0 304", false},
        {"GET /missing.txt HTTP/1.0\r\nAuthorization: Basic " + Base64(kCredentials) + "\r\n\r\n",
         "HTTP/1.0 404", false},
        // A body left unread would be taken for the next request.
        {Get("/missing.txt", kCredentials, "Content-Length: 3\r\n") + "abc", "HTTP/1.0 404", false},
        {Post("/comment.txt", "Content-Length: 33554433\r\n") + "abc", "HTTP/1.0 413", false},
        {Post("/comment.txt", "Transfer-Encoding: chunked\r\n"), "HTTP/1.0 200", false},
        {"POST /comment.txt HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "HTTP/1.0 401", false},
    };
    for (const Case& c : cases) {
        HttpClient client(Port());
        ASSERT_TRUE(client.Send(c.request));
        EXPECT_EQ(client.Read().statusLine, c.status) << c.request;
        // Sent in every case; when the server has closed, no answer ever comes.
        client.Send(Get("/notes.txt", kCredentials));
        if (c.keeps) {
            EXPECT_EQ(client.Read().body, "plain notes\n") << c.request;
        } else {
            EXPECT_TRUE(client.ClosedWithoutAnswer()) << c.request;
        }
    }
}

// A GET or HEAD answer to a request declaring a body or chunked encoding says Connection: close.
// The request smuggled in the same bytes is never answered.
TEST_F(WebServerTest, BodyOfGetOrHeadIsNeverTakenForTheNextRequest) {
    // The body smuggles a whole second request that the server must not answer.
    const std::string smuggled = Get("/notes.txt", kCredentials);
    const std::string length = "Content-Length: " + std::to_string(smuggled.size()) + "\r\n";
    struct Case {
        const char* method;
        const char* path;
        std::string headers;
    };
    const std::vector<Case> cases = {
        {"GET", "/style.css", length},
        {"GET", "/count.json", length},
        {"HEAD", "/count.json", length},
        {"GET", "/count.json", "transfer-encoding: chunked\r\n"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.method) + " " + c.path + " " + c.headers;
        // Get builds a GET; replacing its first three characters swaps in the case's method, HEAD
        // included.
        std::string request = Get(c.path, kCredentials, c.headers);
        request.replace(0, 3, c.method);
        HttpClient client(Port());
        ASSERT_TRUE(client.Send(request + smuggled));
        // The first argument is true only for HEAD, whose answer has no body.
        const HttpAnswer answer = client.Read(std::string_view(c.method) == "HEAD");
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 200") << label;
        EXPECT_EQ(answer.headers.count("Connection") ? answer.headers.at("Connection") : "",
                  "close")
            << label;
        EXPECT_TRUE(client.ClosedWithoutAnswer()) << label;
    }
}

// HEAD on a virtual file answers 200 with Content-Length 33554432, a figure not taken from the
// handler, whose call count stays 0. The next GET on the connection gets its own body first, so no
// body bytes followed the HEAD answer.
TEST_F(WebServerTest, HeadOfVirtualFileDoesNotCallTheHandlerAndKeepsTheConnection) {
    HttpClient client(Port());
    std::string head = Get("/count.json", kCredentials);
    head.replace(0, 3, "HEAD");
    ASSERT_TRUE(client.Send(head));
    const HttpAnswer answer = client.Read(true);
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200");
    EXPECT_EQ(answer.headers.at("Content-Length"), "33554432");
    EXPECT_EQ(getCalls_.load(), 0);
    ASSERT_TRUE(client.Send(Get("/count.json", kCredentials)));
    const HttpAnswer next = client.Read();
    EXPECT_EQ(next.body, "{\"ok\":1}");  // no stray body bytes came before it
    EXPECT_EQ(getCalls_.load(), 1);
}

// 1023 bytes go plain and 1024 are gzipped. The expected bytes come from calling SizedHandler
// directly with the same sizedLength_. A compressed body must be shorter than them and inflate
// back to them.
TEST_F(WebServerTest, JsonIsCompressedFrom1024Bytes) {
    for (const int32_t length : {1023, 1024, 300000}) {
        sizedLength_ = length;
        std::string expected(static_cast<size_t>(length), 0);
        SizedHandler("", expected.data(), length, this);
        const HttpAnswer answer = Fetch(Get("/sized.json", kCredentials));
        ASSERT_EQ(answer.statusLine, "HTTP/1.1 200");
        if (length < 1024) {
            EXPECT_FALSE(answer.Has("Content-Encoding"));
            EXPECT_EQ(answer.body, expected);
        } else {
            EXPECT_EQ(answer.headers.at("Content-Encoding"), "gzip");
            EXPECT_LT(answer.body.size(), expected.size());
            EXPECT_EQ(Gunzip(answer.body), expected) << length;
        }
    }
}

TEST_F(WebServerTest, RepeatedVirtualAnswerIsSentAsItIsNow) {
    sizedLength_ = 3000;
    // Same length each time, other bytes: only the bytes tell the answers apart. The query does
    // not name another file. The held answers are the server's, not a connection's: each
    // request takes a connection of its own, so no idle close can come between them.
    for (const int32_t seed : {0, 1, 1, 0, 2}) {
        // Seeds repeat both in a row (1, 1) and after others (0 after 1), and each answer must
        // match the bytes computed now for its seed, so both kinds of repeat are checked.
        sizedSeed_ = seed;
        std::string expected(3000, 0);
        SizedHandler("", expected.data(), 3000, this);
        const HttpAnswer answer = Fetch(Get("/sized.json?n=" + std::to_string(seed), kCredentials));
        EXPECT_EQ(answer.headers.at("Content-Encoding"), "gzip") << seed;
        EXPECT_EQ(Gunzip(answer.body), expected) << seed;
    }
}

// A 4096-byte script is gzipped and typed as UTF-8 JavaScript. A 5000-byte stylesheet, larger than
// the script, still goes plain, so the choice here follows the type, not the size.
TEST_F(WebServerTest, StaticScriptIsCompressedAndCssIsNot) {
    HttpAnswer answer = Fetch(Get("/app.js", kCredentials));
    EXPECT_EQ(answer.headers.at("Content-Encoding"), "gzip");
    EXPECT_EQ(answer.headers.at("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(Gunzip(answer.body), std::string(4096, 'j'));
    WriteFile("html/big.css", std::string(5000, 'c'));
    answer = Fetch(Get("/big.css", kCredentials));
    EXPECT_FALSE(answer.Has("Content-Encoding"));
    EXPECT_EQ(answer.body.size(), 5000u);
}

TEST_F(WebServerTest, ChangedStaticFileIsAnsweredWithItsNewContent) {
    const HttpAnswer script = Fetch(Get("/app.js", kCredentials));
    ASSERT_EQ(Gunzip(script.body), std::string(4096, 'j'));
    ASSERT_EQ(Fetch(Get("/notes.txt", kCredentials)).body, "plain notes\n");
    // Written in place with the same sizes: only the modification time tells.
    const auto later =
        std::filesystem::last_write_time(root_ / "html" / "app.js") + std::chrono::seconds(2);
    WriteFile("html/app.js", std::string(4096, 'k'));
    WriteFile("html/notes.txt", "plain NOTES\n");
    // Both files get a modification time 2 s later than the script had, so the Last-Modified
    // second changes.
    std::filesystem::last_write_time(root_ / "html" / "app.js", later);
    std::filesystem::last_write_time(root_ / "html" / "notes.txt", later);
    const HttpAnswer changed = Fetch(Get("/app.js", kCredentials));
    EXPECT_EQ(changed.headers.at("Content-Encoding"), "gzip");
    EXPECT_EQ(Gunzip(changed.body), std::string(4096, 'k'));
    EXPECT_NE(changed.headers.at("Last-Modified"), script.headers.at("Last-Modified"));
    EXPECT_EQ(Fetch(Get("/notes.txt", kCredentials)).body, "plain NOTES\n");
    // A file that is gone is missing at once.
    std::filesystem::remove(root_ / "html" / "app.js");
    EXPECT_EQ(Fetch(Get("/app.js", kCredentials)).statusLine, "HTTP/1.0 404");
}

// The exact bytes of an empty virtual answer: the Keep-Alive line comes before the type, the
// length is 0, and the answer is marked no-store.
TEST_F(WebServerTest, EmptyVirtualAnswerHasExactHeader) {
    sizedLength_ = 0;
    const HttpAnswer answer = Fetch(Get("/sized.json", kCredentials));
    EXPECT_EQ(answer.headerText, "HTTP/1.1 200\r\n" + std::string(kSecurityHeaderLines) +
                                     "Keep-Alive: timeout=1\r\nContent-Type: application/json; "
                                     "charset=utf-8\r\nContent-Length: "
                                     "0\r\nCache-Control: no-store\r\n\r\n");
}

// Every kind of answer tells the browser not to guess types, to take scripts only from the
// recorder and not to let other sites frame it.
TEST_F(WebServerTest, SecurityHeadersOnEveryAnswer) {
    // Fetched first only to learn the Last-Modified value for the 304 case.
    const std::string modified = Fetch(Get("/index.html", kCredentials)).headers["Last-Modified"];
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"static file", Get("/index.html", kCredentials), "HTTP/1.1 200"},
        {"virtual file", Get("/count.json?.html", kCredentials), "HTTP/1.1 200"},
        {"missing file", Get("/missing.html", kCredentials), "HTTP/1.0 404"},
        {"login asked", Get("/index.html"), "HTTP/1.0 401"},
        {"wrong login", Get("/index.html", "user:wrong"), "HTTP/1.0 401"},
        {"not modified",
         Get("/index.html", kCredentials, "If-Modified-Since: " + modified + "\r\n"),
         "HTTP/1.0 304"},
        {"post answer", Post("/comment.txt", "Content-Length: 1\r\n") + "x", "HTTP/1.0 200"},
        {"post too large", Post("/comment.txt", "Content-Length: 33554433\r\n"), "HTTP/1.0 413"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = Fetch(c.request);
        ASSERT_TRUE(answer.received);
        EXPECT_EQ(answer.statusLine, c.status);
        const std::string& head = answer.headerText;
        // The security lines must start right after the status line's CRLF and appear nowhere
        // later in the head.
        const size_t lines = head.find(kSecurityHeaderLines);
        EXPECT_EQ(lines, head.find("\r\n") + 2) << head;
        EXPECT_EQ(head.find(kSecurityHeaderLines, lines + 1), std::string::npos) << head;
    }
}

// Both requests in one send are answered in order on one connection. After the third request,
// silence of over 1 s closes it, which the 3000 ms wait leaves room for.
TEST_F(WebServerTest, KeepAliveServesSeveralRequestsAndIdleConnectionIsDropped) {
    HttpClient client(Port());
    // Two requests in one packet are answered in order.
    ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials) + Get("/style.css", kCredentials)));
    EXPECT_EQ(client.Read().body, "plain notes\n");
    EXPECT_EQ(client.Read().body.size(), 200u);
    ASSERT_TRUE(client.Send(Get("/count.json", kCredentials)));
    EXPECT_EQ(client.Read().body, "{\"ok\":1}");
    // More than 1 s without a request ends the connection.
    EXPECT_TRUE(client.ClosedWithoutAnswer(milliseconds(3000)));
}

TEST_F(WebServerTest, PostLimitsAndAnswers) {
    {
        HttpClient client(Port());
        ASSERT_TRUE(client.Send(Post("/comment.txt?t=1", "Content-Length: 5\r\n") + "hello"));
        const HttpAnswer answer = client.Read();
        EXPECT_EQ(
            answer.headerText,
            "HTTP/1.0 200\r\n" + std::string(kSecurityHeaderLines) +
                "Connection: keep-alive\r\nKeep-Alive: timeout=1\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(postLength_.load(), 5);
        EXPECT_EQ(LastRequest(), "/comment.txt?t=1");
    }
    // No Content-Length: an empty body.
    EXPECT_EQ(Fetch(Post("/comment.txt", "")).statusLine, "HTTP/1.0 200");
    EXPECT_EQ(postLength_.load(), 0);
    // The handler's refusal, an unknown path, and a POST to "/" (kept as "/") give 400.
    postResult_ = 0;
    EXPECT_EQ(Fetch(Post("/comment.txt", "")).statusLine, "HTTP/1.0 400");
    postResult_ = 1;
    EXPECT_EQ(Fetch(Post("/nothing.txt", "")).statusLine, "HTTP/1.0 400");
    EXPECT_EQ(Fetch(Post("/", "")).statusLine, "HTTP/1.0 400");
    // Saved so the checks after it can show that none of the refused bodies reached the handler.
    // 33554433 is one over the limit, the all-nines length is too long for 64 bits, and -5 is
    // malformed.
    const int32_t calls = postCalls_.load();
    EXPECT_EQ(Fetch(Post("/comment.txt", "Content-Length: 33554433\r\n")).statusLine,
              "HTTP/1.0 413");
    EXPECT_EQ(Fetch(Post("/comment.txt", "Content-Length: 99999999999999999999999\r\n")).statusLine,
              "HTTP/1.0 413");
    EXPECT_EQ(Fetch(Post("/comment.txt", "Content-Length: -5\r\n")).statusLine, "HTTP/1.0 400");
    EXPECT_EQ(postCalls_.load(), calls);
    // Without credentials: 401 before anything else.
    EXPECT_EQ(Fetch("POST /comment.txt HTTP/1.1\r\nContent-Length: 1\r\n\r\nx").statusLine,
              "HTTP/1.0 401");
}

// A body of exactly 32 MiB is accepted and handed over whole. It is sent from a second thread
// while this one waits up to 60 s for the answer.
TEST_F(WebServerTest, PostOfLargestBodyIsRead) {
    // Built before connecting: the server allows 1 s of silence.
    const std::string request =
        Post("/comment.txt", "Content-Length: 33554432\r\n") + std::string(33554432, 'b');
    HttpClient client(Port());
    std::thread sender([&] { client.Send(request); });
    const HttpAnswer answer = client.Read(false, milliseconds(60000));
    sender.join();
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 200");
    EXPECT_EQ(postLength_.load(), 33554432);
}

// Only 50 of the declared 100 bytes arrive. Shutting the write side gives a 400 at once, and
// staying silent gives the same 400 after the 1 s idle limit. Neither calls the handler.
TEST_F(WebServerTest, ShortPostBodyGives400WithoutCallingTheHandler) {
    {
        HttpClient client(Port());
        ASSERT_TRUE(
            client.Send(Post("/comment.txt", "Content-Length: 100\r\n") + std::string(50, 'x')));
        client.ShutdownWrite();
        EXPECT_EQ(client.Read().statusLine, "HTTP/1.0 400");
    }
    {
        HttpClient client(Port());
        ASSERT_TRUE(
            client.Send(Post("/comment.txt", "Content-Length: 100\r\n") + std::string(50, 'x')));
        EXPECT_EQ(client.Read().statusLine, "HTTP/1.0 400");  // after 1 s without data
    }
    EXPECT_EQ(postCalls_.load(), 0);
}

// Unknown or lowercase methods give 501 and known but unserved ones 405, each with Allow listing
// the served methods. A line without a path gives 400, whose Allow is not checked. Afterwards
// every slot must be free again.
TEST_F(WebServerTest, RefusedMethodsAndRequestLinesAreAnswered) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BREW /pot HTTP/1.1\r\n\r\n", "HTTP/1.0 501"},
        {"get /index.html HTTP/1.1\r\n\r\n", "HTTP/1.0 501"},
        {"GET\r\n\r\n", "HTTP/1.0 400"},
        {"\r\n\r\nDELETE / HTTP/1.1\r\n\r\n", "HTTP/1.0 405"},
        {"PUT /notes.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.0 405"},
    };
    for (const auto& [request, status] : cases) {
        const HttpAnswer answer = Fetch(request);
        EXPECT_EQ(answer.statusLine, status) << request;
        if (status != "HTTP/1.0 400") {
            EXPECT_EQ(answer.headers.count("Allow") ? answer.headers.at("Allow") : "",
                      "GET, HEAD, POST")
                << request;
        }
    }
    EXPECT_TRUE(AllSlotsFree());
}

// A 17000-byte header line and 20000 bytes without a line end are dropped without an answer. So is
// a head that stops partway and is followed by the client's shutdown. No slot stays taken.
TEST_F(WebServerTest, MalformedRequestsCloseWithoutAnswer) {
    const std::vector<std::string> requests = {
        std::string("GET /index.html HTTP/1.1\r\nX: ") + std::string(17000, 'a') + "\r\n\r\n",
        std::string(20000, 'G'),
    };
    for (const std::string& request : requests) {
        HttpClient client(Port());
        client.Send(request);
        EXPECT_TRUE(client.ClosedWithoutAnswer()) << request.substr(0, 40);
    }
    {
        HttpClient client(Port());
        client.Send("GET /index.html HTTP/1.1\r\nHost: x");  // then nothing more
        client.ShutdownWrite();
        EXPECT_TRUE(client.ClosedWithoutAnswer());
    }
    EXPECT_TRUE(AllSlotsFree());
}

// A route added after the server started is served, so routes_ is consulted per request. Its -1
// gives 400, and the connection stays usable.
TEST_F(WebServerTest, NegativeHandlerResultIsABadRequest) {
    routes_.AddGet("/fail.json", this, [](const char*, char*, int32_t, void*) { return -1; });
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(Get("/fail.json", kCredentials)));
    EXPECT_EQ(client.Read().statusLine, "HTTP/1.0 400");
    // The connection serves the next request.
    ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials)));
    EXPECT_EQ(client.Read().body, "plain notes\n");
}

// Loopback addresses that stand for distinct client hosts, so that none meets the bound of
// slots per address.
const char* const kClientHosts[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};

// kSlotCount clients spread over four addresses by i % 4. Once a handler has entered the gate and
// no slot is free, one more client still connects but gets no answer for 1.5 s. Opening the gate
// lets it be answered, and every held request then gets its body.
TEST_F(WebServerTest, TwentyFirstConnectionWaitsForAFreeSlot) {
    // Each of the 20 holds its slot: one handler is inside the gate, the others wait for the
    // table lock behind it.
    std::vector<std::unique_ptr<HttpClient>> held;
    for (int i = 0; i < kSlotCount; ++i) {
        held.push_back(std::make_unique<HttpClient>(Port(), kClientHosts[i % 4]));
        ASSERT_TRUE(held.back()->Send(Get("/gate.json", kCredentials)));
    }
    {
        std::unique_lock lock(gateMutex_);
        ASSERT_TRUE(gateChanged_.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return gateWaiting_ > 0; }));
    }
    // Polls up to 2 s for the last slot to be taken.
    for (int i = 0; i < 200 && web_->FreeSlotCount() != 0; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_EQ(web_->FreeSlotCount(), 0);
    HttpClient extra(Port());
    ASSERT_TRUE(extra.Connected());
    ASSERT_TRUE(extra.Send(Get("/notes.txt", kCredentials)));
    EXPECT_TRUE(extra.SilentFor(milliseconds(1500)));
    {
        std::lock_guard lock(gateMutex_);
        gateOpen_ = true;
    }
    gateChanged_.notify_all();
    EXPECT_EQ(extra.Read().body, "plain notes\n");
    for (auto& client : held)
        EXPECT_EQ(client->Read().body, "{\"ok\":1}");
    held.clear();
    EXPECT_TRUE(AllSlotsFree());
}

// 60 clients that connect and send nothing, all from one address, as a browser or a test on
// the same machine would: the address holds at most its share of the slots, a new connection
// of it takes the place of a silent one, and a normal client, from that address or another, is
// answered at once.
TEST_F(WebServerTest, SilentClientsDoNotKeepOthersWaiting) {
    constexpr int kSilent = 60;
    std::vector<std::unique_ptr<HttpClient>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<HttpClient>(Port()));
        ASSERT_TRUE(silent.back()->Connected());
    }
    // All of them are accepted, or already let go, once the server takes the next connection.
    for (const char* source : {"127.0.0.1", "127.0.0.2"}) {
        // One client from the silent clients' address and one from another must each be answered
        // within 1 s. RecordProperty puts each wait into the test report.
        const auto start = std::chrono::steady_clock::now();
        HttpClient client(Port(), source);
        ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials)));
        // Up to 15 s are allowed for the read so that a slow answer still shows in the timing
        // check rather than as a missing body.
        const HttpAnswer answer = client.Read(false, milliseconds(15000));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.body, "plain notes\n") << source;
        EXPECT_LT(waited, std::chrono::seconds(1)) << source;
        RecordProperty(std::string("normal_client_wait_ms_from_") + source,
                       static_cast<int>(std::chrono::duration_cast<milliseconds>(waited).count()));
    }
    silent.clear();
    EXPECT_TRUE(AllSlotsFree());
}

TEST_F(WebServerTest, AnAddressHoldingItsSlotsWithRequestsIsRefusedMore) {
    // Requests held in the gate are not silent: none of them gives way.
    std::vector<std::unique_ptr<HttpClient>> held;
    for (int i = 0; i < kSlotsPerAddress; ++i) {
        held.push_back(std::make_unique<HttpClient>(Port()));
        ASSERT_TRUE(held.back()->Send(Get("/gate.json", kCredentials)));
    }
    {
        std::unique_lock lock(gateMutex_);
        ASSERT_TRUE(gateChanged_.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return gateWaiting_ > 0; }));
    }
    // Waits up to 10 s until kSlotsPerAddress slots are in use. In use is kSlotCount minus one
    // minus the free count, since the accept loop holds one slot, as in AllSlotsFree.
    for (int i = 0; i < 1000 && kSlotCount - 1 - web_->FreeSlotCount() < kSlotsPerAddress; ++i)
        std::this_thread::sleep_for(milliseconds(10));
    HttpClient refused(Port());
    ASSERT_TRUE(refused.Send(Get("/notes.txt", kCredentials)));
    // One more client from the same address is closed without an answer, since none of its held
    // requests is silent.
    EXPECT_TRUE(refused.ClosedWithoutAnswer());
    // Another address is served meanwhile.
    HttpClient other(Port(), kClientHosts[0]);
    ASSERT_TRUE(other.Send(Get("/notes.txt", kCredentials)));
    EXPECT_EQ(other.Read().body, "plain notes\n");
    {
        std::lock_guard lock(gateMutex_);
        gateOpen_ = true;
    }
    gateChanged_.notify_all();
    for (auto& client : held)
        EXPECT_EQ(client->Read().body, "{\"ok\":1}");
}

// Four bytes sent 350 ms apart take 1.4 s in all, more than the 1 s idle limit. Each gap is
// shorter than the limit, so the body still arrives whole.
TEST_F(WebServerTest, SlowlyTypedShortBodyStillArrives) {
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(Post("/comment.txt", "Content-Length: 4\r\n")));
    for (const char* piece : {"n", "o", "t", "e"}) {
        std::this_thread::sleep_for(milliseconds(350));
        ASSERT_TRUE(client.Send(piece));
    }
    EXPECT_EQ(client.Read().statusLine, "HTTP/1.0 200");
    EXPECT_EQ(postLength_.load(), 4);
}

// Covers a text file, a gzipped script and a virtual file. HTTP/1.0 persists only with keep-alive
// in the Connection header, matched as one token of a list and in any case; HTTP/1.1 persists
// unless close is asked. A persisting answer has no Connection header and has Keep-Alive
// timeout=1. Any other answer ends with Connection: close, and the next request goes unanswered.
TEST_F(WebServerTest, ConnectionPersistsOnlyWhenTheClientExpectsIt) {
    struct Case {
        const char* method;
        const char* version;
        const char* connection;  // header line or empty
        bool persists;
    };
    const std::vector<Case> cases = {
        {"GET", "HTTP/1.0", "", false},
        {"HEAD", "HTTP/1.0", "", false},
        {"GET", "HTTP/1.0", "Connection: keep-alive\r\n", true},
        {"GET", "HTTP/1.0", "connection: TE, Keep-Alive\r\n", true},
        {"GET", "HTTP/1.1", "", true},
        {"GET", "HTTP/1.1", "Connection: close\r\n", false},
        {"HEAD", "HTTP/1.1", "CONNECTION: Close\r\n", false},
    };
    for (const char* path : {"/notes.txt", "/app.js", "/count.json"}) {
        for (const Case& c : cases) {
            const std::string label =
                std::string(c.method) + " " + path + " " + c.version + " " + c.connection;
            const bool head = std::string_view(c.method) == "HEAD";
            HttpClient client(Port());
            ASSERT_TRUE(client.Send(std::string(c.method) + " " + path + " " + c.version +
                                    "\r\nAuthorization: Basic " + Base64(kCredentials) + "\r\n" +
                                    c.connection + "\r\n"));
            const HttpAnswer answer = client.Read(head);
            EXPECT_EQ(answer.statusLine, "HTTP/1.1 200") << label;
            if (c.persists) {
                EXPECT_FALSE(answer.Has("Connection")) << label;
                EXPECT_EQ(answer.headers.at("Keep-Alive"), "timeout=1") << label;
                ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials)));
                EXPECT_EQ(client.Read().body, "plain notes\n") << label;
            } else {
                EXPECT_EQ(answer.headers.count("Connection") ? answer.headers.at("Connection") : "",
                          "close")
                    << label;
                // The server closes right after the answer: a further request goes unanswered.
                client.Send(Get("/notes.txt", kCredentials));
                EXPECT_TRUE(client.ClosedWithoutAnswer()) << label;
            }
        }
    }
}

// Header names match in any case, but values keep their rules: no space after the colon, or an
// extra prefix on the name, gives 401. postLength_ is reset per case, so -1 shows the handler was
// not called.
TEST_F(WebServerTest, HeaderNamesIgnoreCase) {
    const std::string stamp = Fetch(Get("/style.css", kCredentials)).headers.at("Last-Modified");
    const std::string login = Base64(kCredentials);
    struct Case {
        std::string request;
        const char* status;
        int64_t postLength;  // -1: not a POST
    };
    const std::vector<Case> cases = {
        {Get("/notes.txt", {}, "authorization: Basic " + login + "\r\n"), "HTTP/1.1 200", -1},
        {Get("/notes.txt", {}, "AUTHORIZATION: Basic " + login + "\r\n"), "HTTP/1.1 200", -1},
        {Get("/notes.txt", {}, "aUtHoRiZaTiOn: Basic " + login + "\r\n"), "HTTP/1.1 200", -1},
        // Only the name ignores case: the value keeps its rules.
        {Get("/notes.txt", {}, "authorization:Basic " + login + "\r\n"), "HTTP/1.0 401", -1},
        {Get("/notes.txt", {}, "X-Authorization: Basic " + login + "\r\n"), "HTTP/1.0 401", -1},
        {Get("/style.css", kCredentials, "if-modified-since: " + stamp + "\r\n"), "HTTP/1.0 304",
         -1},
        {Post("/comment.txt", "content-length: 5\r\n") + "hello", "HTTP/1.0 200", 5},
        {Post("/comment.txt", "CONTENT-LENGTH: 3\r\n") + "abc", "HTTP/1.0 200", 3},
        {"POST /comment.txt HTTP/1.1\r\nauthorization: Basic " + login +
             "\r\nContent-Length: 2\r\n\r\nhi",
         "HTTP/1.0 200", 2},
    };
    for (const Case& c : cases) {
        postLength_ = -1;
        EXPECT_EQ(Fetch(c.request).statusLine, c.status) << c.request;
        EXPECT_EQ(postLength_.load(), c.postLength) << c.request;
    }
}

// A throwaway CWeb bound to port 0 finds a free port and gives it up when it is destroyed at the
// end of the block. The fixture's server is then told to restart on that port.
TEST_F(WebServerTest, PortChangeRestartsOnTheNewPort) {
    const int32_t oldPort = Port();
    // Find a free port for the new setting.
    int32_t newPort = 0;
    {
        CRamfile spareRoutes;
        CWeb probe(spareRoutes, config_, WebOptions{(root_ / "html").string(), "127.0.0.1"});
        probe.port = 0;
        probe.running = true;
        probe.StartServerThread();
        for (int i = 0; i < 500 && probe.BoundPort() == 0; ++i) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        newPort = probe.BoundPort();
    }
    ASSERT_NE(newPort, 0);
    SetWebSettings(kUser, kPassword, static_cast<uint32_t>(newPort));
    // Set to 1 before the thread starts; the loop below waits for it to drop to 0, which must take
    // at least 1 s.
    web_->restartInProgress = 1;
    web_->StartRestartThread();
    const auto start = std::chrono::steady_clock::now();
    while (web_->restartInProgress == 1 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(1000));
    EXPECT_EQ(web_->restartInProgress.load(), 0);
    EXPECT_EQ(web_->port.load(), newPort);
    EXPECT_EQ(web_->BoundPort(), newPort);
    HttpClient onNew(newPort);
    ASSERT_TRUE(onNew.Send(Get("/notes.txt", kCredentials)));
    EXPECT_EQ(onNew.Read().body, "plain notes\n");
    HttpClient onOld(oldPort);
    // Nothing listens on the old port any more.
    EXPECT_FALSE(onOld.Connected());
}

// A second CWeb on the fixture's port reports the failure once through its error sink, stays
// running and retries. After the fixture's server stops, it binds the port, clears ListenFailure
// and serves, with no further message.
TEST_F(WebServerTest, PortInUseIsTriedAgainUntilItIsFree) {
    std::vector<std::string> messages;
    std::mutex messagesMutex;
    // Returns a copy taken under the lock, since the sink appends from the second server's thread.
    const auto reported = [&] {
        std::lock_guard lock(messagesMutex);
        return messages;
    };
    CRamfile spareRoutes;
    CWeb second(spareRoutes, config_, WebOptions{(root_ / "html").string(), "127.0.0.1"});
    second.SetErrorSink([&](std::string_view text) {
        std::lock_guard lock(messagesMutex);
        messages.emplace_back(text);
    });
    const int32_t port = Port();  // taken by the fixture's server
    const std::string failure =
        "HTTP Port Error " + std::to_string(port) + " (Address already in use)";
    second.port = port;
    second.running = true;
    second.StartServerThread();
    for (int i = 0; i < 1000 && reported().empty(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(reported(),
              std::vector<std::string>{"ERROR: " + failure + ", trying again every 3 s"});
    EXPECT_EQ(second.ListenFailure(), failure);
    EXPECT_TRUE(second.running);

    web_->Stop();  // the port comes free
    // Up to 20 s for the retry to bind.
    for (int i = 0; i < 2000 && second.BoundPort() != port; ++i)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(second.BoundPort(), port);
    EXPECT_EQ(second.ListenFailure(), "");
    EXPECT_EQ(reported().size(), 1u);  // told once, not at every try
    HttpClient client(port);
    ASSERT_TRUE(client.Send(Get("/notes.txt", kCredentials)));
    EXPECT_EQ(client.Read().body, "plain notes\n");
    second.Stop();
}

// The fixture's port probes as in use, a free port as free, 0 and 65536 as invalid, and port 1 as
// denied for a non-root user.
TEST_F(WebServerTest, PortProbeTellsWhyAPortCannotBeUsed) {
    const int32_t free = FreeLoopbackPort();
    ASSERT_NE(free, 0);
    std::vector<std::pair<int64_t, PortProbe>> cases = {
        {Port(), PortProbe::InUse},  // the fixture's server listens on loopback only
        {free, PortProbe::Free},
        {0, PortProbe::Invalid},
        {65536, PortProbe::Invalid},
    };
    // Ports below 1024 are the system's, unless the process may bind them.
    if (geteuid() != 0)
        cases.emplace_back(1, PortProbe::Denied);
    for (const auto& [port, expected] : cases)
        EXPECT_EQ(ProbePort(port), expected) << port << ": " << to_string(ProbePort(port));
    // The probe leaves nothing bound.
    EXPECT_EQ(ProbePort(free), PortProbe::Free);
}

// A CWeb whose restart lets a Stop in on another thread after one of its steps, and goes on
// once that Stop has returned or waits for the server to end.
class SteppedWeb : public CWeb {
  public:
    SteppedWeb(CRamfile& routes, CConfigBase& config, WebOptions options, RestartStep stopAt)
        : CWeb(routes, config, std::move(options)), stopAt_(stopAt) {}
    // Joins the stopper thread, which calls Stop on this object, before the CWeb base is
    // destroyed; the derived destructor runs first.
    ~SteppedWeb() override {
        if (stopper_.joinable())
            stopper_.join();
    }

    // Whether the Stop returned within the time.
    bool StopReturned(std::chrono::milliseconds time) {
        // Returns true as soon as the stopper thread has set stopReturned_, without waiting if it
        // already has.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, time, [&] { return stopReturned_; });
    }

    // When the caller is the stopper thread, marks stopWaiting_, meaning Stop has reached a wait.
    // It then wakes the restart thread held in OnRestartStep before waiting as the base does.
    void Wait(int32_t waitMs) override {
        {
            std::lock_guard lock(mutex_);
            if (std::this_thread::get_id() == stopperId_)
                stopWaiting_ = true;
        }
        changed_.notify_all();
        CWeb::Wait(waitMs);
    }

  protected:
    // At the chosen step only, starts a thread that calls Stop, then holds the restart thread up
    // to 10 s until that Stop waits or returns, so the Stop runs between this step and the next.
    void OnRestartStep(RestartStep step) override {
        if (step != stopAt_)
            return;
        stopper_ = std::thread([this] {
            {
                std::lock_guard lock(mutex_);
                stopperId_ = std::this_thread::get_id();
            }
            Stop();
            {
                std::lock_guard lock(mutex_);
                stopReturned_ = true;
            }
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return stopWaiting_ || stopReturned_; });
    }

  private:
    const RestartStep stopAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Set by the stopper thread itself before it calls Stop, so Wait can tell that thread apart.
    std::thread::id stopperId_;
    // Stop has reached Wait on the stopper thread.
    bool stopWaiting_ = false;
    // Stop has returned on the stopper thread.
    bool stopReturned_ = false;
    std::thread stopper_;
};

// For each step, a fresh SteppedWeb starts, a restart begins, and Stop is let in at that step.
// Stop must return within 20 s. Afterwards no restart is in progress, the server is not running,
// and its port accepts no connection.
TEST_F(WebServerTest, StopWinsOverARestartAtEveryStep) {
    for (const RestartStep step : {RestartStep::Begun, RestartStep::OldStopped,
                                   RestartStep::NewStarted, RestartStep::Paused}) {
        // The step's number, used only in failure messages.
        const auto name = static_cast<int>(step);
        CRamfile spareRoutes;
        SteppedWeb web(spareRoutes, config_, WebOptions{(root_ / "html").string(), "127.0.0.1"},
                       step);
        web.Start();
        for (int i = 0; i < 500 && web.BoundPort() == 0; ++i)
            std::this_thread::sleep_for(milliseconds(10));
        ASSERT_NE(web.BoundPort(), 0);
        web.restartInProgress = 1;
        web.StartRestartThread();
        const bool returned = web.StopReturned(std::chrono::seconds(20));
        EXPECT_TRUE(returned) << "step " << name;
        // A hung Stop is let go, so that the test can end and report it.
        while (!web.StopReturned(milliseconds(100)))
            web.stopRequested = true;
        for (int i = 0; i < 1000 && web.restartInProgress != 0; ++i)
            std::this_thread::sleep_for(milliseconds(10));
        EXPECT_EQ(web.restartInProgress.load(), 0) << "step " << name;
        EXPECT_FALSE(web.running) << "step " << name;
        EXPECT_FALSE(AcceptsOnLoopback(web.BoundPort())) << "step " << name;
    }
}

}  // namespace
}  // namespace vantrel::test
