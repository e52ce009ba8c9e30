#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vantrel::test {

struct HttpAnswer {
    bool received = false;  // false: the server closed (or stayed silent) without an answer
    std::string statusLine;
    std::string headerText;  // everything up to and including the blank line
    std::map<std::string, std::string> headers;
    std::string body;
    // With chunked transfer coding: whether the last chunk arrived (the body is then whole).
    bool lastChunk = false;

    bool Has(const std::string& name) const { return headers.count(name) != 0; }
};

// A raw HTTP/1.1 client on 127.0.0.1 for driving the server byte by byte. source, when given,
// is the loopback address it connects from (127.0.0.2 ...), to stand for another client host.
// Its requests share one kept connection, which the server closes after a second without a
// request: a test sends the next request on it straight after reading an answer, or takes a new
// client.
class HttpClient {
  public:
    explicit HttpClient(int32_t port, const char* source = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    void ShutdownWrite();
    // Reads one answer: header, then Content-Length bytes, the chunks of a chunked body (decoded),
    // or else up to the close. headOnly skips the body; a 304 has none.
    HttpAnswer Read(bool headOnly = false,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(8000));
    // True when the server closes the connection within the time without sending anything.
    bool ClosedWithoutAnswer(std::chrono::milliseconds timeout = std::chrono::milliseconds(8000));
    // True when no byte arrives and the connection stays open for the whole time.
    bool SilentFor(std::chrono::milliseconds time);

  private:
    void ReadChunks(HttpAnswer& answer, std::chrono::steady_clock::time_point deadline);
    // Appends what arrives within the time; false on close or time-out.
    bool Fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string pending_;
};

// A request with Basic credentials already encoded.
std::string Get(std::string_view path, std::string_view credentials = {},
                std::string_view extraHeaders = {});
std::string Base64(std::string_view text);
// The full zlib/gzip inflate of a gzip member; empty on failure.
std::string Gunzip(std::string_view packed);

}  // namespace vantrel::test
