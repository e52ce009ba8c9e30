/*
 * Provides a blocking HTTP/1.1 test client over one TCP socket to loopback. pending_ holds bytes
 * received beyond the current answer, so successive Read calls on a kept connection split exactly
 * at answer boundaries. Fill is the only place that receives data: each call polls until a
 * deadline that Read sets once and shares with ReadChunks. Read parses the head and then takes the
 * body by chunked coding, Content-Length or connection close. Free helpers build Basic-auth GET
 * requests and inflate gzip bodies.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>

namespace vantrel::test {

HttpClient::HttpClient(int32_t port, const char* source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (source != nullptr) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // Binding before connect fixes the local address the server sees. Any failure leaves fd_
        // at -1, so Connected() reports false.
        if (inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

HttpClient::~HttpClient() {
    if (fd_ >= 0)
        close(fd_);
}

bool HttpClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may write only part of the data, so the loop continues from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into a return value instead of SIGPIPE.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void HttpClient::ShutdownWrite() {
    // This half-close ends the request stream while answers can still be read.
    shutdown(fd_, SHUT_WR);
}

bool HttpClient::Fill(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd_, POLLIN, 0};
    // The remaining time is recomputed on each call, so a remainder below 1 ms counts as a
    // time-out. A return of 0 from poll means the time ran out.
    if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char chunk[65536];
    const ssize_t count = recv(fd_, chunk, sizeof chunk, 0);
    if (count <= 0)
        return false;
    pending_.append(chunk, static_cast<size_t>(count));
    return true;
}

HttpAnswer HttpClient::Read(bool headOnly, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    HttpAnswer answer;
    size_t end = std::string::npos;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill(deadline))
            return answer;
    }
    answer.received = true;
    answer.headerText = pending_.substr(0, end + 4);
    pending_.erase(0, end + 4);
    const size_t firstEnd = answer.headerText.find("\r\n");
    answer.statusLine = answer.headerText.substr(0, firstEnd);
    // Lines are split only at ": ", and lines without it are skipped. For a repeated header name,
    // the last value wins.
    for (size_t at = firstEnd + 2; at < end;) {
        const size_t lineEnd = answer.headerText.find("\r\n", at);
        const std::string line = answer.headerText.substr(at, lineEnd - at);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            answer.headers[line.substr(0, colon)] = line.substr(colon + 2);
        at = lineEnd + 2;
    }
    // A 304 has no body, whatever its header says.
    if (headOnly || answer.statusLine.ends_with(" 304"))
        return answer;
    // Chunked decoding is chosen only when the value is exactly "chunked".
    if (answer.Has("Transfer-Encoding") && answer.headers["Transfer-Encoding"] == "chunked") {
        ReadChunks(answer, deadline);
    } else if (answer.Has("Content-Length")) {
        const size_t length = std::strtoull(answer.headers["Content-Length"].c_str(), nullptr, 10);
        while (pending_.size() < length) {
            if (!Fill(deadline))
                break;
        }
        // If the server closes early, the body is shorter than Content-Length. Only the body's
        // bytes are erased, so the start of a following answer stays buffered.
        answer.body = pending_.substr(0, length);
        pending_.erase(0, answer.body.size());
    } else {
        while (Fill(deadline)) {
        }
        // The swap takes everything received until the close or deadline and leaves pending_
        // empty.
        answer.body.swap(pending_);
    }
    return answer;
}

void HttpClient::ReadChunks(HttpAnswer& answer, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        size_t lineEnd = 0;
        while ((lineEnd = pending_.find("\r\n")) == std::string::npos) {
            if (!Fill(deadline))
                return;
        }
        // strtoull stops at the first non-hex character, which ignores chunk extensions. For
        // "5\r\nhello\r\n", lineEnd is 1, size is 5, the loop waits for 10 bytes, and the trailing
        // CRLF is checked at offset 8.
        const size_t size = std::strtoull(pending_.c_str(), nullptr, 16);
        while (pending_.size() < lineEnd + 2 + size + 2) {
            if (!Fill(deadline))
                return;
        }
        // If the CRLF after the data is missing, decoding stops with lastChunk still false.
        if (pending_.compare(lineEnd + 2 + size, 2, "\r\n") != 0)
            return;
        answer.body += pending_.substr(lineEnd + 2, size);
        pending_.erase(0, lineEnd + 2 + size + 2);
        if (size == 0) {
            answer.lastChunk = true;
            return;
        }
    }
}

bool HttpClient::ClosedWithoutAnswer(std::chrono::milliseconds timeout) {
    pollfd entry{fd_, POLLIN, 0};
    if (!pending_.empty() || poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char byte = 0;
    // A close with unread request bytes arrives as a reset.
    const ssize_t count = recv(fd_, &byte, 1, 0);
    // recv returning 0 is an orderly close.
    return count == 0 || (count < 0 && errno == ECONNRESET);
}

bool HttpClient::SilentFor(std::chrono::milliseconds time) {
    pollfd entry{fd_, POLLIN, 0};
    // A close makes the socket readable, so a closed connection does not count as silent.
    return pending_.empty() && poll(&entry, 1, static_cast<int>(time.count())) == 0;
}

std::string Base64(std::string_view text) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // The casts to uint8_t keep bytes of 0x80 and above from sign-extending into the group.
        // Each 24-bit group yields four 6-bit symbols, so "user:x" becomes 8 characters without
        // padding.
        const uint32_t group = (static_cast<uint8_t>(text[i]) << 16) |
                               (static_cast<uint8_t>(text[i + 1]) << 8) |
                               static_cast<uint8_t>(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(kAlphabet[(group >> shift) & 63]);
    }
    const size_t rest = text.size() - i;
    // One leftover byte gives two symbols and "==", and two give three symbols and "=". For
    // example, "ab" is group 0x616200, which encodes as "YWI=".
    if (rest > 0) {
        uint32_t group = static_cast<uint8_t>(text[i]) << 16;
        if (rest == 2)
            group |= static_cast<uint8_t>(text[i + 1]) << 8;
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string Get(std::string_view path, std::string_view credentials,
                std::string_view extraHeaders) {
    std::string request = "GET ";
    request.append(path).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    if (!credentials.empty()) {
        request.append("Authorization: Basic ").append(Base64(credentials)).append("\r\n");
    }
    // Each extra header must end in CRLF itself, because the final CRLF appended here closes the
    // head.
    request.append(extraHeaders).append("\r\n");
    return request;
}

std::string Gunzip(std::string_view packed) {
    z_stream stream{};
    // A windowBits value of 15 + 16 accepts only a gzip wrapper with a 32 KiB window.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    // The output grows with the stream: a buffer sized for the largest answer would cost a
    // second per call under ThreadSanitizer, longer than a kept connection waits.
    std::string out;
    char chunk[65536];
    int result = Z_OK;
    // Z_STREAM_END stops the loop at the end of the member, so trailing bytes are ignored.
    // Truncated or corrupt input ends it with an error code instead, and the function then returns
    // empty.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

}  // namespace vantrel::test
