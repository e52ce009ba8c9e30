// The HTTP engine through its hooks alone: what it sends, allocates and asks for, without
// sockets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "web/ramfile.h"
#include "web/web_server.h"

namespace vantrel {
namespace {

// Stands in for the socket, file and memory hooks of CWebServer. Receive replays one fixed byte
// string and then reports a close, every outgoing write is kept as one string, and every
// allocation and release is counted. Only "/page.html" exists on disk, as 2000 'h' bytes. Any path
// starting with "/v.json" is a virtual file whose answers the fields below steer.
class ScriptedServer : public CWebServer {
  public:
    explicit ScriptedServer(std::string requestBytes) : input(std::move(requestBytes)) {}

    // Runs the engine's connection loop for slot 0 on the calling thread, so every hook below is
    // called synchronously before Serve returns.
    void Serve() { RunConnection(Slot(0)); }

    // The size is recorded before failAllocations is checked, so a test sees every attempt,
    // including those answered with nullptr.
    char* Allocate(int64_t size) override {
        allocations.push_back(size);
        if (failAllocations)
            return nullptr;
        return static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    }
    // Counted so that a test can compare the number of releases with the number of allocations.
    void Release(char* buffer) override {
        ++releases;
        std::free(buffer);
    }
    // Hands out the remaining input in pieces of at most capacity bytes, advancing offset. Once
    // offset reaches the end, it returns -1 on every later call. The socket number and timeout are
    // ignored.
    int32_t Receive(int32_t, char* buffer, int32_t capacity, std::chrono::milliseconds) override {
        if (offset == input.size())
            return -1;  // the client closed
        const auto count =
            static_cast<int32_t>(std::min(input.size() - offset, static_cast<size_t>(capacity)));
        std::memcpy(buffer, input.data() + offset, static_cast<size_t>(count));
        offset += static_cast<size_t>(count);
        return count;
    }
    // Records each call as a separate write and reports every byte as sent, so the engine never
    // sees a short send here.
    int32_t Send(int32_t, const char* data, int32_t length, std::chrono::milliseconds) override {
        writes.emplace_back(data, static_cast<size_t>(length));
        return length;
    }
    // Both parts go into one recorded write. This is how a header and its body sent together count
    // as a single entry in writes.
    int32_t SendPair(int32_t, const char* first, int32_t firstLength, const char* second,
                     int32_t secondLength, std::chrono::milliseconds) override {
        writes.push_back(std::string(first, static_cast<size_t>(firstLength)) +
                         std::string(second, static_cast<size_t>(secondLength)));
        return firstLength + secondLength;
    }
    // Only the exact path "/page.html" has a size; -1 for anything else makes it a missing file.
    int32_t GetFileSize(const char* path) override {
        return std::strcmp(path, "/page.html") == 0 ? 2000 : -1;
    }
    // Fills the whole buffer it is offered with 'h' and claims all of it, so the body depends only
    // on the capacity the engine passes.
    int32_t ReadFile(const char*, char* buffer, int32_t capacity) override {
        std::memset(buffer, 'h', static_cast<size_t>(capacity));
        return capacity;
    }
    // A prefix match of seven characters, so "/v.json?x=1" is found as well; 0 is the index
    // returned for a hit.
    int32_t FindVirtualFile(const char* path) override {
        return std::strncmp(path, "/v.json", 7) == 0 ? 0 : -1;
    }
    // Each call takes the next queued length, if there is one, and keeps it in virtualLength, so
    // once the queue is empty the last queued length repeats. It writes 'v' into at most capacity
    // bytes but returns the length unclipped, which lets a test claim more than the buffer holds.
    int32_t GetVirtualFile(const char*, char* buffer, int32_t capacity) override {
        capacityOffered = capacity;
        if (!nextLengths.empty()) {
            virtualLength = nextLengths.front();
            nextLengths.pop_front();
        }
        if (virtualLength > 0)
            std::memset(buffer, 'v', static_cast<size_t>(std::min(virtualLength, capacity)));
        return virtualLength;
    }
    // -5 stands for a failed compression; otherwise the engine's own Compress runs.
    int32_t Compress(char* output, int32_t& outputLength, const char* data,
                     int32_t length) override {
        if (failCompression)
            return -5;
        return CWebServer::Compress(output, outputLength, data, length);
    }

    std::string input;
    size_t offset = 0;
    std::vector<std::string> writes;
    std::vector<int64_t> allocations;
    int32_t releases = 0;
    std::deque<int32_t> nextLengths;  // lengths of the next virtual answers, then virtualLength
    bool failAllocations = false;
    bool failCompression = false;
    // Answer length used when nothing is queued; a negative value is passed back as the handler's
    // result.
    int32_t virtualLength = 10;
    // The capacity of the most recent GetVirtualFile call.
    int32_t capacityOffered = 0;
};

// Two requests on one connection give exactly two writes, so each answer's header and body left
// together. The 2000-byte page comes back gzipped because no Accept-Encoding header was sent. The
// virtual answer ends with its 10 'v' bytes.
TEST(WebEngineTest, HeaderAndBodyLeaveInOneGatheredWrite) {
    ScriptedServer server("GET /page.html HTTP/1.1\r\n\r\nGET /v.json HTTP/1.1\r\n\r\n");
    server.Serve();
    ASSERT_EQ(server.writes.size(), 2u);
    EXPECT_TRUE(server.writes[0].starts_with("HTTP/1.1 200\r\n"));
    EXPECT_NE(server.writes[0].find("Content-Encoding: gzip"), std::string::npos);
    EXPECT_EQ(server.writes[1].substr(server.writes[1].size() - 10), "vvvvvvvvvv");
}

// The handler is offered kVirtualFileCapacity bytes, and the first allocation the engine makes is
// that capacity plus 32.
TEST(WebEngineTest, VirtualFileGetsTheFullCapacity) {
    ScriptedServer server("GET /v.json?x=1 HTTP/1.1\r\n\r\n");
    server.Serve();
    EXPECT_EQ(server.capacityOffered, kVirtualFileCapacity);
    ASSERT_FALSE(server.allocations.empty());
    EXPECT_EQ(server.allocations[0], int64_t{kVirtualFileCapacity} + 32);
}

// Traced: the page needs 2000 + 32 bytes plus a kCompressCapacity buffer for gzip. The first
// virtual file needs kVirtualFileCapacity + 32, so the body buffer is allocated again at that
// size. The second virtual file and the last page fit the buffers already held, so no fourth
// allocation follows.
TEST(WebEngineTest, ConnectionReusesItsBuffersAndGrowsThemForALargerAnswer) {
    // A small static file first, so the virtual file after it needs a larger buffer.
    ScriptedServer server(
        "GET /page.html HTTP/1.1\r\n\r\nGET /v.json HTTP/1.1\r\n\r\nGET /v.json "
        "HTTP/1.1\r\n\r\nGET /page.html HTTP/1.1\r\n\r\n");
    // The two virtual answers get lengths 1000 and 900, which differ so that a stale body or
    // length would show.
    server.nextLengths = {1000, 900};
    server.Serve();
    ASSERT_EQ(server.writes.size(), 4u);
    // Writes 1 and 2 are the two virtual answers. Each must carry its own Content-Length and end
    // in exactly that many 'v' bytes after the blank line.
    for (const auto& [index, length] : {std::pair{1, 1000}, std::pair{2, 900}}) {
        const std::string& answer = server.writes[static_cast<size_t>(index)];
        EXPECT_NE(answer.find("Content-Length: " + std::to_string(length) + "\r\n"),
                  std::string::npos);
        EXPECT_TRUE(answer.ends_with("\r\n\r\n" + std::string(static_cast<size_t>(length), 'v')));
    }
    EXPECT_EQ(server.capacityOffered, kVirtualFileCapacity);
    // The page's body, its gzip output, then the body grown once for the virtual file; all of
    // them go back when the connection ends.
    EXPECT_EQ(server.allocations, (std::vector<int64_t>{2000 + 32, kCompressCapacity,
                                                        int64_t{kVirtualFileCapacity} + 32}));
    EXPECT_EQ(server.releases, 3);
}

// A returned length one past the buffer is never sent: the connection ends without any write.
TEST(WebEngineTest, HandlerClaimingMoreThanItsBufferIsDropped) {
    ScriptedServer server("GET /v.json HTTP/1.1\r\n\r\n");
    server.virtualLength = kVirtualFileCapacity + 1;
    server.Serve();
    EXPECT_TRUE(server.writes.empty());
}

// With Compress failing, the same page goes out plain, with no Content-Encoding and the 2000 'h'
// bytes as the end of the write.
TEST(WebEngineTest, FailedCompressionSendsThePlainBody) {
    ScriptedServer server("GET /page.html HTTP/1.1\r\n\r\n");
    server.failCompression = true;
    server.Serve();
    ASSERT_EQ(server.writes.size(), 1u);
    EXPECT_EQ(server.writes[0].find("Content-Encoding"), std::string::npos);
    EXPECT_EQ(server.writes[0].substr(server.writes[0].size() - 2000), std::string(2000, 'h'));
}

// When Allocate returns nullptr, a GET ends with nothing written. A POST is refused with a 400
// that carries only the security header lines and no body.
TEST(WebEngineTest, NoMemoryClosesGetSilentlyAndRefusesPost) {
    ScriptedServer get("GET /page.html HTTP/1.1\r\n\r\n");
    get.failAllocations = true;
    get.Serve();
    EXPECT_TRUE(get.writes.empty());
    ScriptedServer post("POST /c.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    post.failAllocations = true;
    post.Serve();
    ASSERT_EQ(post.writes.size(), 1u);
    EXPECT_EQ(post.writes[0], "HTTP/1.0 400\r\n" + std::string(kSecurityHeaderLines) + "\r\n");
}

// Each request ends differently: a served file, an unknown method, a missing file, and a POST to
// an unknown path without a body. After RunConnection returns, the slot taken here must be free
// again, so the count is back to kSlotCount.
TEST(WebEngineTest, EveryEndingGivesTheSlotBack) {
    for (const char* request : {"GET /page.html HTTP/1.1\r\n\r\n", "BREW / HTTP/1.1\r\n\r\n",
                                "GET /missing HTTP/1.1\r\n\r\n", "POST /x HTTP/1.1\r\n\r\n"}) {
        ScriptedServer server(request);
        ConnectionSlot* slot = server.TakeSlot();
        ASSERT_NE(slot, nullptr);
        server.RunConnection(*slot);
        EXPECT_EQ(server.FreeSlotCount(), kSlotCount) << request;
    }
}

// The status line and the Allow header of the first answer; "closed" when none came.
std::pair<std::string, std::string> FirstAnswer(const ScriptedServer& server) {
    // No recorded write means the engine closed without answering.
    if (server.writes.empty())
        return {"closed", ""};
    const std::string& answer = server.writes[0];
    const std::string status = answer.substr(0, answer.find("\r\n"));
    const size_t allow = answer.find("\r\nAllow: ");
    if (allow == std::string::npos)
        return {status, ""};
    // 9 is the length of "\r\nAllow: ", so value indexes the first character of the header's
    // value.
    const size_t value = allow + 9;
    return {status, answer.substr(value, answer.find("\r\n", value) - value)};
}

// Every request is followed by a plain GET of the page on the same connection. Keeps says whether
// that second request was answered, read from the number of writes.
TEST(WebEngineTest, RefusedRequestsAreAnsweredWithTheirStatus) {
    constexpr const char* kServed = "GET, HEAD, POST";
    struct Case {
        std::string request;
        int32_t virtualLength;
        const char* status;
        const char* allow;
        bool keeps;  // the next request on the connection is served
    };
    // Method names match case-sensitively, so "get" is unknown (501). Empty lines before the
    // request line are skipped, so DELETE still gets 405. A missing path or a malformed or
    // space-led request line gives 400 without Allow. A handler's -1 gives 400, and under HTTP/1.0
    // without keep-alive the connection then ends. kGetRefusedPostOnly yields 405 with Allow:
    // POST.
    const std::vector<Case> cases = {
        {"BREW /pot HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 501", kServed, true},
        {"get /page.html HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 501", kServed, true},
        {"PUT /page.html HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 405", kServed, true},
        {"\r\n\r\nDELETE / HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 405", kServed, true},
        {"OPTIONS * HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 405", kServed, true},
        {"CONNECT a:443 HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 405", kServed, true},
        // A body the server does not read ends the connection after the answer.
        {"PATCH /v.json HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 10, "HTTP/1.0 405", kServed,
         false},
        {"GET\r\n\r\n", 10, "HTTP/1.0 400", "", true},
        {"G(T / HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 400", "", true},
        {" GET / HTTP/1.1\r\n\r\n", 10, "HTTP/1.0 400", "", true},
        // A handler refusing the request's parameters.
        {"GET /v.json?s1=bad HTTP/1.1\r\n\r\n", -1, "HTTP/1.0 400", "", true},
        {"GET /v.json HTTP/1.0\r\n\r\n", -1, "HTTP/1.0 400", "", false},
        {"GET /v.json HTTP/1.1\r\n\r\n", kGetRefusedPostOnly, "HTTP/1.0 405", "POST", true},
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.request + "GET /page.html HTTP/1.1\r\n\r\n");
        // The value the virtual handler returns for this case; 10 for cases that never reach it.
        server.virtualLength = c.virtualLength;
        server.Serve();
        const auto [status, allow] = FirstAnswer(server);
        EXPECT_EQ(status, c.status) << c.request;
        EXPECT_EQ(allow, c.allow) << c.request;
        EXPECT_EQ(server.writes.size(), c.keeps ? 2u : 1u) << c.request;
    }
}

// Runs over both a static and a virtual 2000-byte answer. Gzip is used when no Accept-Encoding
// header is sent, and when gzip, x-gzip or * is listed with a nonzero quality. It is refused when
// gzip is absent, the header is empty, or gzip has q=0 in any spelling or case. An explicit
// gzip;q=0 outweighs * in either order, and a later accept-encoding header naming gzip, whatever
// the case of its name, turns gzip on.
TEST(WebEngineTest, GzipGoesOnlyToClientsThatAcceptIt) {
    struct Case {
        const char* headers;
        bool gzip;
    };
    const Case cases[] = {
        {"", true},  // no Accept-Encoding: as browsers, which all take gzip
        {"Accept-Encoding: gzip, deflate, br\r\n", true},
        {"Accept-Encoding: identity\r\n", false},
        {"Accept-Encoding: deflate, br\r\n", false},
        {"Accept-Encoding:\r\n", false},
        {"Accept-Encoding: gzip;q=0\r\n", false},
        {"Accept-Encoding: GZIP ; Q=0.000, identity\r\n", false},
        {"Accept-Encoding: br, gzip;q=0.5\r\n", true},
        {"Accept-Encoding: x-gzip\r\n", true},
        {"Accept-Encoding: *\r\n", true},
        {"Accept-Encoding: *;q=0\r\n", false},
        {"Accept-Encoding: *, gzip;q=0\r\n", false},
        {"Accept-Encoding: gzip;q=0, *\r\n", false},
        {"Accept-Encoding: identity\r\naccept-encoding: gzip\r\n", true},
    };
    for (const char* path : {"/page.html", "/v.json"}) {
        for (const Case& c : cases) {
            ScriptedServer server(std::string("GET ") + path + " HTTP/1.1\r\n" + c.headers +
                                  "\r\n");
            // The virtual answer is made 2000 bytes, the size of the static page, so both paths
            // are checked against the same length.
            server.virtualLength = 2000;
            server.Serve();
            ASSERT_EQ(server.writes.size(), 1u) << path << " " << c.headers;
            const std::string& answer = server.writes[0];
            EXPECT_EQ(answer.find("Content-Encoding: gzip") != std::string::npos, c.gzip)
                << path << " " << c.headers;
            // An uncompressed answer carries the body's own length.
            if (!c.gzip) {
                EXPECT_NE(answer.find("Content-Length: 2000\r\n"), std::string::npos) << path;
            }
        }
    }
}

}  // namespace
}  // namespace vantrel
