/*
 * Tests how the web server sends answers that come from a CAnswerStream: chunked for HTTP/1.1,
 * sent whole with a Content-Length for HTTP/1.0, and what a failing or refused stream produces.
 * WebStreamTest routes three paths to Open, which records the request, counts the call and picks
 * the stream's behaviour from the path. Every stream hands out the same LongText, so a test
 * compares the received body with a fresh copy. opened_ lets a test show that a rejected request
 * never reached Open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "web_fixture.h"

namespace vantrel::test {
namespace {

// Hands out text in pieces of at most pieceSize bytes; with failAfter >= 0 it fails once that
// many bytes went out.
class TextStream : public CAnswerStream {
  public:
    TextStream(std::string text, int32_t pieceSize, int64_t failAfter)
        : text_(std::move(text)), pieceSize_(pieceSize), failAfter_(failAfter) {}
    int32_t Next(char* buffer, int32_t capacity) override {
        // The check comes before a piece is sent, so a piece that crosses the limit still goes out
        // whole. With pieces of 65536 and failAfter_ 70000, calls return 65536, then 65536, then
        // -1, because 131072 >= 70000.
        if (failAfter_ >= 0 && static_cast<int64_t>(at_) >= failAfter_) {
            return -1;
        }
        // at_ never passes the text's size, so the subtraction cannot wrap, and count is 0 once
        // the text is used up.
        const size_t count = std::min(
            {text_.size() - at_, static_cast<size_t>(capacity), static_cast<size_t>(pieceSize_)});
        std::memcpy(buffer, text_.data() + at_, count);
        at_ += count;
        return static_cast<int32_t>(count);
    }
    // The name holds quotes, while the tests expect filename "export 1.csv", so the server's
    // answer has them removed.
    std::string DownloadName() const override { return "export \"1\".csv"; }

  private:
    std::string text_;
    int32_t pieceSize_;
    int64_t failAfter_;
    size_t at_ = 0;
};

// Three pieces of 64 KiB and a short one, in a pattern that shows a lost or repeated piece.
std::string LongText() {
    std::string text;
    // The loop stops at the first number that takes the size to at least 3 * 65536 + 1000, so the
    // text always ends with a comma.
    for (int i = 0; text.size() < 3 * 65536 + 1000; ++i) {
        text += std::to_string(i) + ",";
    }
    return text;
}

struct StreamCase {
    const char* path;
    int64_t failAfter;
};

class WebStreamTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        // All three routes share Open, which tells them apart by path. Passing this as the owner
        // lets the static function reach the fixture.
        routes_.AddStream("/export.csv", this, &Open);
        routes_.AddStream("/broken.csv", this, &Open);
        routes_.AddStream("/refused.csv", this, &Open);
    }

    static std::unique_ptr<CAnswerStream> Open(const char* request, void* owner) {
        auto& test = *static_cast<WebStreamTest*>(owner);
        test.NoteRequest(request);
        ++test.opened_;
        const std::string_view path(request);
        // starts_with lets a query string such as "?enc=x" still match the route.
        if (path.starts_with("/refused.csv")) {
            return nullptr;
        }
        return std::make_unique<TextStream>(LongText(), kStreamPieceSize,
                                            path.starts_with("/broken.csv") ? 70000 : -1);
    }

    std::atomic<int32_t> opened_{0};
};

TEST_F(WebStreamTest, ChunkedAnswerIsWholeAndTheConnectionServesTheNextRequest) {
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(Get("/export.csv?enc=x", kCredentials)));
    const HttpAnswer answer = client.Read();
    ASSERT_TRUE(answer.received);
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200");
    EXPECT_EQ(answer.headers.at("Transfer-Encoding"), "chunked");
    EXPECT_FALSE(answer.Has("Content-Length"));
    EXPECT_FALSE(answer.Has("Connection"));
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/x-csv");
    EXPECT_EQ(answer.headers.at("Content-Disposition"), "attachment; filename=\"export 1.csv\"");
    EXPECT_TRUE(answer.lastChunk);
    EXPECT_EQ(answer.body, LongText());
    EXPECT_EQ(LastRequest(), "/export.csv?enc=x");

    // The second request on the same client shows that the connection stays usable after the last
    // chunk.
    ASSERT_TRUE(client.Send(Get("/count.json", kCredentials)));
    EXPECT_EQ(client.Read().body, "{\"ok\":1}");
}

TEST_F(WebStreamTest, Http10ClientGetsTheBodyWithItsLength) {
    // Read up to the close, a cut answer would look whole: it is made first and sent with its
    // length, or not at all.
    const HttpAnswer answer = Fetch("GET /export.csv HTTP/1.0\r\nAuthorization: Basic " +
                                    Base64(kCredentials) + "\r\n\r\n");
    ASSERT_TRUE(answer.received);
    EXPECT_FALSE(answer.Has("Transfer-Encoding"));
    EXPECT_EQ(answer.headers.at("Connection"), "close");
    EXPECT_EQ(answer.headers.at("Content-Length"), std::to_string(LongText().size()));
    EXPECT_EQ(answer.headers.at("Content-Disposition"), "attachment; filename=\"export 1.csv\"");
    EXPECT_EQ(answer.body, LongText());

    const HttpAnswer broken = Fetch("GET /broken.csv HTTP/1.0\r\nAuthorization: Basic " +
                                    Base64(kCredentials) + "\r\n\r\n");
    // Under HTTP/1.0 the failure occurs while the body is still being collected, so only a 500
    // with an empty body goes out.
    EXPECT_EQ(broken.statusLine, "HTTP/1.0 500");
    EXPECT_TRUE(broken.body.empty());
}

TEST_F(WebStreamTest, FailedStreamEndsWithoutTheLastChunk) {
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(Get("/broken.csv", kCredentials)));
    const HttpAnswer answer = client.Read();
    ASSERT_TRUE(answer.received);
    EXPECT_FALSE(answer.lastChunk);
    // Two pieces were already sent as chunks when Next failed. The server can then only close the
    // connection without the terminating chunk.
    EXPECT_EQ(answer.body, LongText().substr(0, 2 * kStreamPieceSize));
    EXPECT_TRUE(client.ClosedWithoutAnswer());
}

TEST_F(WebStreamTest, RefusedOrUnauthorisedStreamSendsNoBody) {
    HttpClient client(Port());
    ASSERT_TRUE(client.Send(Get("/refused.csv", kCredentials)));
    const HttpAnswer refused = client.Read();
    EXPECT_EQ(refused.statusLine, "HTTP/1.0 400");
    EXPECT_TRUE(refused.body.empty());

    const HttpAnswer answer = Fetch(Get("/export.csv", "user:wrong"));
    // The credentials are rejected before Open runs, so opened_ stays at the single call made for
    // the refused path.
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 401");
    EXPECT_EQ(opened_.load(), 1);  // only the refused one was opened_
}

}  // namespace
}  // namespace vantrel::test
