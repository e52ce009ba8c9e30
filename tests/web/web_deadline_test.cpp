// The web server's deadlines on a simulated clock: every wait the server asks for passes at
// once, and clients arrive and read on a script, so the tests need no wall-clock margin and
// give the same result on a loaded machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "web/web_server.h"

namespace vantrel {
namespace {

using std::chrono::milliseconds;

// Bytes that reach the server after a pause of the client.
struct Arrival {
    milliseconds gap;
    std::string bytes;
};

// A reader that takes at most rate bytes per second and pauses once for pause after
// pauseAfter bytes; rate 0 reads at once.
struct Reader {
    int64_t rate = 0;
    int64_t pauseAfter = -1;
    milliseconds pause{0};
};

std::vector<std::string>& LoggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

void NoteLogLine(std::string_view line) {
    LoggedLines().emplace_back(line);
}

// How a PatternStream makes its pieces: at most pieceSize bytes each, each taking pieceTime of
// the server's clock.
struct Making {
    int32_t pieceSize = kStreamPieceSize;
    milliseconds pieceTime{0};
};

// Hands out a text of the given length in pieces, failing after failAfter bytes when that is
// not negative.
class PatternStream : public CAnswerStream {
  public:
    PatternStream(int64_t length, int64_t failAfter, Making making, std::chrono::nanoseconds& clock)
        : length_(length), failAfter_(failAfter), making_(making), clock_(clock) {}
    int32_t Next(char* buffer, int32_t capacity) override {
        if (failAfter_ >= 0 && at_ >= failAfter_)
            return -1;
        clock_ += making_.pieceTime;
        const auto count =
            static_cast<int32_t>(std::min<int64_t>({capacity, making_.pieceSize, length_ - at_}));
        std::memset(buffer, 's', static_cast<size_t>(count));
        at_ += count;
        return count;
    }

  private:
    const int64_t length_;
    const int64_t failAfter_;
    const Making making_;
    std::chrono::nanoseconds& clock_;
    int64_t at_ = 0;
};

class PacedServer : public CWebServer {
  public:
    PacedServer(std::vector<Arrival> arrivals, bool closesAtEnd)
        : arrivals_(std::move(arrivals)), closesAtEnd_(closesAtEnd) {}

    void Serve() {
        RunConnection(*TakeSlot());
        served = elapsed;
    }

    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::time_point(elapsed);
    }
    char* Allocate(int64_t size) override {
        return static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    }
    void Release(char* buffer) override { std::free(buffer); }
    int32_t Receive(int32_t, char* buffer, int32_t capacity, milliseconds wait) override {
        if (next_ == arrivals_.size()) {
            if (closesAtEnd_)
                return -1;
            elapsed += wait;
            return 0;
        }
        Arrival& arrival = arrivals_[next_];
        if (arrival.gap > wait) {
            arrival.gap -= wait;
            elapsed += wait;
            return 0;
        }
        elapsed += arrival.gap;
        arrival.gap = milliseconds(0);
        const auto count = static_cast<int32_t>(
            std::min(arrival.bytes.size() - offset_, static_cast<size_t>(capacity)));
        std::memcpy(buffer, arrival.bytes.data() + offset_, static_cast<size_t>(count));
        offset_ += static_cast<size_t>(count);
        if (offset_ == arrival.bytes.size()) {
            ++next_;
            offset_ = 0;
        }
        return count;
    }
    int32_t Send(int32_t, const char* data, int32_t length, milliseconds wait) override {
        const auto sent = static_cast<int64_t>(received.size());
        if (sent == reader.pauseAfter && pauseLeft_ > milliseconds(0)) {
            const milliseconds step = std::min(wait, pauseLeft_);
            pauseLeft_ -= step;
            elapsed += step;
            if (pauseLeft_ > milliseconds(0))
                return 0;
        }
        int64_t count = length;
        if (reader.pauseAfter > sent)
            count = std::min(count, reader.pauseAfter - sent);
        if (reader.rate > 0) {
            // What the reader takes within the wait.
            count = std::min(count, std::max<int64_t>(1, reader.rate * wait.count() / 1000));
            elapsed += std::chrono::nanoseconds(count * 1000000000 / reader.rate);
        }
        received.append(data, static_cast<size_t>(count));
        return static_cast<int32_t>(count);
    }
    int32_t GetFileSize(const char* path) override {
        return std::strcmp(path, "/page.html") == 0 ? 2000 : -1;
    }
    int32_t ReadFile(const char*, char* buffer, int32_t capacity) override {
        std::memset(buffer, 'h', static_cast<size_t>(capacity));
        return capacity;
    }
    int32_t FindVirtualFile(const char* path) override {
        return std::strncmp(path, "/big.bin", 8) == 0 || std::strncmp(path, "/export.csv", 11) == 0
                   ? 0
                   : -1;
    }
    int32_t GetVirtualFile(const char*, char* buffer, int32_t capacity) override {
        const int32_t length = std::min(bigLength, capacity);
        std::memset(buffer, 'b', static_cast<size_t>(length));
        return length;
    }
    int32_t OpenVirtualStream(const char* path, std::unique_ptr<CAnswerStream>& stream) override {
        if (std::strncmp(path, "/export.csv", 11) != 0)
            return 0;
        stream = std::make_unique<PatternStream>(streamLength, streamFailAfter, making, elapsed);
        return 1;
    }
    int32_t PostVirtualFile(const char*, char*, int32_t) override {
        ++postCalls;
        return 1;
    }

    // The answer's status line, or empty when none was sent.
    std::string Status() const { return received.substr(0, received.find("\r\n")); }

    std::chrono::nanoseconds elapsed{0};
    std::chrono::nanoseconds served{0};  // when the connection ended
    Reader reader;
    std::string received;
    int32_t bigLength = 1 << 20;
    int64_t streamLength = 1 << 20;
    int64_t streamFailAfter = -1;
    Making making;
    int32_t postCalls = 0;

  private:
    std::vector<Arrival> arrivals_;
    const bool closesAtEnd_;
    size_t next_ = 0;
    size_t offset_ = 0;
    milliseconds pauseLeft_{0};

  public:
    void SetReader(Reader paced) {
        reader = paced;
        pauseLeft_ = paced.pause;
    }
};

// Log lines of cut answers go to a scratch data folder.
class WebDeadlineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vantrel_deadline_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        SetDataFolder(folder_.string());
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::filesystem::path folder_;
};

// One byte after each gap.
std::vector<Arrival> Trickled(const std::string& text, milliseconds gap) {
    std::vector<Arrival> arrivals;
    for (char c : text)
        arrivals.push_back({gap, std::string(1, c)});
    return arrivals;
}

TEST_F(WebDeadlineTest, TricklingPostBodiesDoNotHoldTheSlots) {
    // The largest body announced, then one byte every 0.5 s: each byte well within the receive
    // limit, far below the pace a body must keep.
    std::vector<Arrival> arrivals = {
        {milliseconds(0), "POST /c.txt HTTP/1.1\r\nContent-Length: 33554432\r\n\r\n"}};
    for (int i = 0; i < 100; ++i)
        arrivals.push_back({milliseconds(500), "b"});
    PacedServer server(arrivals, false);
    server.Serve();
    EXPECT_EQ(server.Status(), "HTTP/1.0 400");
    EXPECT_EQ(server.postCalls, 0);
    // The grace, what the few bytes earned, and at most one gap.
    EXPECT_GE(server.served, kBodyGrace);
    EXPECT_LE(server.served, kBodyGrace + milliseconds(500));
}

TEST_F(WebDeadlineTest, TricklingRequestHeadsLoseTheSlotAtTheHeadDeadline) {
    PacedServer server(Trickled("GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n", milliseconds(500)),
                       false);
    server.Serve();
    EXPECT_TRUE(server.received.empty());
    EXPECT_GE(server.served, kRequestHeadDeadline);
    EXPECT_LE(server.served, kRequestHeadDeadline + milliseconds(500));
}

TEST_F(WebDeadlineTest, SilentConnectionsWaitLessWhileThePoolIsNearlyFull) {
    const std::string request = "GET /page.html HTTP/1.1\r\n\r\n";
    struct Case {
        int32_t othersBusy;  // slots held by other connections
        milliseconds gap;    // before the request arrives
        bool served;
    };
    const int32_t nearlyFull = kSlotCount - kNearlyFullFreeSlots - 1;
    const Case cases[] = {
        {0, milliseconds(900), true},
        {0, milliseconds(1100), false},  // the kept-connection idle time
        {nearlyFull - 1, milliseconds(900), true},
        {nearlyFull, milliseconds(200), true},
        {nearlyFull, milliseconds(300), false},
        {kSlotCount - 1, milliseconds(300), false},
    };
    for (const Case& c : cases) {
        PacedServer server({{c.gap, request}}, false);
        for (int32_t i = 0; i < c.othersBusy; ++i)
            ASSERT_NE(server.TakeSlot(), nullptr);
        server.Serve();
        EXPECT_EQ(server.Status(), c.served ? "HTTP/1.1 200" : "") << c.othersBusy << " busy";
    }
    // The same holds for the wait after an answer on a kept connection.
    for (const Case& c : cases) {
        PacedServer server({{milliseconds(0), request}, {c.gap, request}}, false);
        for (int32_t i = 0; i < c.othersBusy; ++i)
            ASSERT_NE(server.TakeSlot(), nullptr);
        server.Serve();
        size_t answers = 0;
        for (size_t at = server.received.find("HTTP/1.1 200"); at != std::string::npos;
             at = server.received.find("HTTP/1.1 200", at + 1))
            ++answers;
        EXPECT_EQ(answers, c.served ? 2u : 1u) << c.othersBusy << " busy, kept";
    }
}

TEST_F(WebDeadlineTest, KeptAnswersAnnounceTheIdleTime) {
    PacedServer server({{milliseconds(0), "GET /page.html HTTP/1.1\r\n\r\n"}}, true);
    server.Serve();
    EXPECT_NE(server.received.find("\r\nKeep-Alive: timeout=" +
                                   std::to_string(kKeptConnectionIdle.count()) + "\r\n"),
              std::string::npos);
}

// The answers of a paced reader: a pause (a download dialog, a busy browser) does not cut a
// large answer; a reader slower than the least pace loses it.
TEST_F(WebDeadlineTest, SendsKeepAPaceInsteadOfASecondWithoutRoom) {
    struct Case {
        const char* name;
        Reader reader;
        bool whole;
    };
    const Case cases[] = {
        {"fast", {0, -1, milliseconds(0)}, true},
        {"pauses 3 s at once", {0, 0, milliseconds(3000)}, true},
        {"pauses 4.9 s at once", {0, 0, milliseconds(4900)}, true},
        {"pauses 3 s midway", {0, 300000, milliseconds(3000)}, true},
        {"at twice the least pace", {2 * kMinSendRate, -1, milliseconds(0)}, true},
        {"stops at once", {0, 0, milliseconds(1000000)}, false},
        {"stops midway", {0, 300000, milliseconds(1000000)}, false},
        {"at a quarter of the least pace", {kMinSendRate / 4, -1, milliseconds(0)}, false},
    };
    for (const Case& c : cases) {
        PacedServer server(
            {{milliseconds(0), "GET /big.bin HTTP/1.1\r\nAccept-Encoding: identity\r\n\r\n"}},
            true);
        server.bigLength = 1 << 20;
        server.SetReader(c.reader);
        server.Serve();
        EXPECT_EQ(server.received.ends_with(std::string(1 << 20, 'b')), c.whole) << c.name;
    }
}

// The time the server takes to make an answer or its next piece is not the reader's: a reader
// waiting for a slow export keeps it.
TEST_F(WebDeadlineTest, TimeMakingTheAnswerDoesNotCountAgainstTheReader) {
    struct Case {
        const char* version;
        Making making;
        int64_t length;
    };
    const Case cases[] = {
        {"HTTP/1.1", {100, milliseconds(3000)}, 1000},  // small pieces, each slow
        {"HTTP/1.0", {100, milliseconds(3000)}, 1000},  // made whole before it is sent
        {"HTTP/1.1", {kStreamPieceSize, milliseconds(20000)}, 1 << 18},
    };
    for (const Case& c : cases) {
        PacedServer server(
            {{milliseconds(0), std::string("GET /export.csv ") + c.version + "\r\n\r\n"}}, true);
        server.streamLength = c.length;
        server.making = c.making;
        server.SetReader({kMinSendRate, -1, milliseconds(0)});
        server.Serve();
        EXPECT_EQ(server.Status(), "HTTP/1.1 200") << c.version;
        const size_t headEnd = server.received.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << c.version;
        const std::string body = server.received.substr(headEnd + 4);
        EXPECT_EQ(std::count(body.begin(), body.end(), 's'), c.length)
            << c.version << " " << c.making.pieceSize;
    }
}

TEST_F(WebDeadlineTest, CutStreamIsLoggedAndLeftIncomplete) {
    SetLogEcho(NoteLogLine);
    struct Case {
        const char* name;
        Reader reader;
        int64_t failAfter;
        const char* reason;  // in the log line; empty: none
    };
    const Case cases[] = {
        {"whole", {}, -1, ""},
        {"reader gone", {0, 200000, milliseconds(1000000)}, -1, "the client read too slowly"},
        {"stream failed", {}, 300000, "the answer could not be made"},
    };
    for (const Case& c : cases) {
        LoggedLines().clear();
        PacedServer server({{milliseconds(0), "GET /export.csv?x=1 HTTP/1.1\r\n\r\n"}}, true);
        server.streamFailAfter = c.failAfter;
        server.SetReader(c.reader);
        server.Serve();
        const bool whole = std::string_view(c.reason).empty();
        EXPECT_EQ(server.received.ends_with("\r\n0\r\n\r\n"), whole) << c.name;
        if (whole) {
            EXPECT_TRUE(LoggedLines().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(LoggedLines().size(), 1u) << c.name;
        EXPECT_TRUE(LoggedLines()[0].starts_with("HTTP answer cut off: /export.csv?x=1 after "))
            << LoggedLines()[0];
        EXPECT_NE(LoggedLines()[0].find(c.reason), std::string::npos) << LoggedLines()[0];
    }
    SetLogEcho(nullptr);
}

TEST_F(WebDeadlineTest, Http10StreamGoesOutWithItsLengthOrNotAtAll) {
    struct Case {
        const char* name;
        int64_t length;
        int64_t failAfter;
        const char* status;
    };
    const Case cases[] = {
        {"whole", 3 * kStreamPieceSize + 5, -1, "HTTP/1.1 200"},
        {"empty", 0, -1, "HTTP/1.1 200"},
        {"at the capacity", kVirtualFileCapacity, -1, "HTTP/1.1 200"},
        {"failed", 3 * kStreamPieceSize, kStreamPieceSize, "HTTP/1.0 500"},
        {"too long to hold", int64_t{kVirtualFileCapacity} + 1, -1, "HTTP/1.0 505"},
    };
    for (const Case& c : cases) {
        PacedServer server({{milliseconds(0), "GET /export.csv HTTP/1.0\r\n\r\n"}}, true);
        server.streamLength = c.length;
        server.streamFailAfter = c.failAfter;
        server.Serve();
        EXPECT_EQ(server.Status(), c.status) << c.name;
        const size_t headEnd = server.received.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << c.name;
        const std::string head = server.received.substr(0, headEnd + 2);
        EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << c.name;
        if (std::string_view(c.status) == "HTTP/1.1 200") {
            EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(c.length) + "\r\n"),
                      std::string::npos)
                << c.name;
            EXPECT_EQ(server.received.size() - headEnd - 4, static_cast<size_t>(c.length))
                << c.name;
        } else {
            EXPECT_EQ(server.received.size(), headEnd + 4) << c.name;  // no body
        }
    }
}

}  // namespace
}  // namespace vantrel
