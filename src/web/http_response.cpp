/*
 * Builds the status line and header fields of the server's HTTP answers into caller buffers: file
 * answers, streamed answers, JSON answers and bare status answers. The content type comes from the
 * first extension pattern found in the lower-case path. Some types carry a Content-Disposition
 * whose file name is the path itself. Every builder returns the written length, clamped to the
 * buffer less its terminating zero. InsertHeaderLines adds lines after the status line of a header
 * already built.
 */
#include "web/http_response.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vantrel {

namespace {

// Each entry holds up to two substrings to look for; an unused slot is null.
struct ContentType {
    const char* patterns[2];
    const char* type;
    bool namesFile;  // the lower-case path follows the type as a Content-Disposition file name
    const char* dotType = nullptr;  // type without disposition for a path beginning with "."
};

// Tested in this order; the first pattern found anywhere in the path wins.
constexpr ContentType kContentTypes[] = {
    {{".jpg", ".jpeg"}, "image/jpeg", false},
    {{".png", nullptr}, "image/png", false},
    {{".ico", nullptr}, "image/vnd.microsoft.icon", false},
    {{".htm", ".html"}, "text/html\r\nContent-Disposition: inline; filename=", true, "text/html"},
    {{".txt", nullptr}, "text/plain", false},
    {{".crt", ".der"},
     "application/x-x509-ca-cert\r\nContent-Disposition: attachment; filename=",
     true},
    {{".json", nullptr}, "application/json; charset=utf-8", false},
    {{".js", nullptr}, "text/javascript; charset=utf-8", false},
    {{".css", nullptr}, "text/css", false},
    {{".csv", nullptr}, "application/x-csv\r\nContent-Disposition: attachment; filename=", true},
    {{".class", ".jar"}, "application/java-vm", false},
    {{".xml", nullptr}, "text/xml", false},
    {{".pdf", nullptr}, "application/pdf", false},
    {{".gif", nullptr}, "image/gif", false},
    {{".mp3", nullptr}, "audio/mpeg", false},
    {{".mp4", nullptr}, "audio/mp4", false},
    {{".mpeg", ".mpg"}, "video/mpeg", false},
};
// Used when no pattern matches: a download named after the path.
constexpr ContentType kDefaultType{
    {nullptr, nullptr},
    "application/octet-stream\r\nContent-Disposition: attachment; filename=",
    true};

// Type text and file-name part for a lower-case path.
void FindContentType(const char* lowerPath, const char*& type, const char*& fileName) {
    // Order matters because patterns are found anywhere in the path. ".json" is tested before
    // ".js", so "data.json" is JSON. "x.jpg.txt" is a JPEG because ".jpg" comes first.
    for (const ContentType& entry : kContentTypes) {
        for (const char* pattern : entry.patterns) {
            if (pattern == nullptr || std::strstr(lowerPath, pattern) == nullptr)
                continue;
            // A path beginning with "." that matches .htm or .html gets plain text/html with no
            // disposition.
            if (entry.dotType != nullptr && lowerPath[0] == '.') {
                type = entry.dotType;
                fileName = "";
                return;
            }
            type = entry.type;
            // Types that end in "filename=" have the path printed right after them, so fileName is
            // either the lower-case path or empty.
            fileName = entry.namesFile ? lowerPath : "";
            return;
        }
    }
    type = kDefaultType.type;
    fileName = lowerPath;
}

// The connection part of a header: a kept connection tells how long it waits for the next
// request, a closing one that it closes.
std::string ConnectionLines(bool keepAlive, const char* kept = "") {
    // The Keep-Alive timeout is kKeptConnectionIdle's count, printed as it is.
    if (!keepAlive)
        return "Connection: close\r\n";
    return std::string(kept) +
           "Keep-Alive: timeout=" + std::to_string(kKeptConnectionIdle.count()) + "\r\n";
}

int32_t Clamp(int written, std::span<char> text) {
    if (written < 0)
        return 0;
    // One byte is kept for snprintf's terminating zero; a larger return means the text was cut
    // short.
    const auto limit = static_cast<int>(text.size()) - 1;
    return written > limit ? limit : written;
}

}  // namespace

int32_t BuildResponseHeader(std::span<char> text, const char* lowerPath, int32_t length,
                            const char* lastModified, bool compressed, bool keepAlive) {
    const char* type = nullptr;
    const char* fileName = nullptr;
    FindContentType(lowerPath, type, fileName);
    // connectionLines owns the text that connection points into, and lives until the snprintf
    // calls below have run.
    const std::string connectionLines = ConnectionLines(keepAlive);
    const char* connection = connectionLines.c_str();
    char cache[128];
    // With a modification time the client may keep the body but must revalidate it; without one it
    // must not store it.
    if (lastModified != nullptr) {
        std::snprintf(cache, sizeof cache, "Cache-Control: no-cache\r\nLast-Modified: %s",
                      lastModified);
    } else {
        std::snprintf(cache, sizeof cache, "Cache-Control: no-store");
    }
    int written = 0;
    // An empty body leaves out the cache text and Last-Modified and is sent as no-store.
    if (length == 0) {
        written = std::snprintf(
            text.data(), text.size(),
            "HTTP/1.1 200\r\n%sContent-Type: %s%s\r\nContent-Length: 0\r\nCache-Control: "
            "no-store\r\n\r\n",
            connection, type, fileName);
    } else if (compressed) {
        written = std::snprintf(text.data(), text.size(),
                                "HTTP/1.1 200\r\n%sContent-Encoding: gzip\r\nContent-Type: "
                                "%s%s\r\nContent-Length: %d\r\n%s\r\n\r\n",
                                connection, type, fileName, length, cache);
    } else {
        written = std::snprintf(text.data(), text.size(),
                                "HTTP/1.1 200\r\n%sContent-Type: %s%s\r\nContent-Length: %d\r\n%s"
                                "\r\n\r\n",
                                connection, type, fileName, length, cache);
    }
    return Clamp(written, text);
}

int32_t BuildStreamHeader(std::span<char> text, const char* lowerPath,
                          std::string_view downloadName, int32_t length, bool keepAlive) {
    const char* type = nullptr;
    const char* fileName = nullptr;
    FindContentType(lowerPath, type, fileName);
    // The name goes out quoted, so it keeps only characters that cannot end the quotes or the
    // header line.
    std::string quoted;
    // The name is used only when the path's type already names a file, so a type without
    // disposition ignores downloadName. For a.csv with the name x"y.csv, the header ends
    // filename="xy.csv".
    if (*fileName != 0 && !downloadName.empty()) {
        quoted = "\"";
        for (char c : downloadName) {
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
                quoted += c;
        }
        quoted += '"';
        fileName = quoted.c_str();
    }
    // A negative length means the size is not known, so the body is sent chunked.
    const std::string framing = length < 0 ? std::string("Transfer-Encoding: chunked\r\n")
                                           : "Content-Length: " + std::to_string(length) + "\r\n";
    return Clamp(std::snprintf(text.data(), text.size(),
                               "HTTP/1.1 200\r\n%sContent-Type: %s%s\r\n%sCache-Control: "
                               "no-store\r\n\r\n",
                               ConnectionLines(keepAlive).c_str(), type, fileName, framing.c_str()),
                 text);
}

int32_t BuildJsonAnswerHeader(std::span<char> text, int32_t code, int32_t length, bool keepAlive) {
    return Clamp(std::snprintf(text.data(), text.size(),
                               "HTTP/1.1 %d\r\n%sContent-Type: application/json; "
                               "charset=utf-8\r\nContent-Length: %d\r\nCache-Control: "
                               "no-store\r\n\r\n",
                               code, ConnectionLines(keepAlive).c_str(), length),
                 text);
}

int32_t BuildStatusResponse(std::span<char> text, int32_t code, bool keepAlive,
                            std::string_view allow) {
    constexpr std::string_view kChallengeBody =
        "<HTML><BODY>Authorization Required\r\n</BODY></HTML>\r\n";
    // A 401 carries the Basic challenge and a small HTML body; any other code has no body.
    const bool challenge = code == 401;
    const std::string_view body = challenge ? kChallengeBody : std::string_view();
    std::string fields =
        challenge ? "WWW-Authenticate: Basic realm=\"VTR1\"\r\nContent-Type: text/html\r\n" : "";
    if (!allow.empty())
        fields += "Allow: " + std::string(allow) + "\r\n";
    // A status answer has no length of its own: its end is the close of the connection, unless
    // it is kept open, when the length is stated (a 304 never has a body, so it needs none).
    std::string framing;
    // HTTP/1.0 closes by default, so a kept connection must say keep-alive outright.
    if (keepAlive) {
        framing = ConnectionLines(true, "Connection: keep-alive\r\n");
        if (code != 304)
            framing += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return Clamp(
        std::snprintf(text.data(), text.size(), "HTTP/1.0 %d\r\n%s%s\r\n%.*s", code, fields.c_str(),
                      framing.c_str(), static_cast<int>(body.size()), body.data()),
        text);
}

int32_t InsertHeaderLines(std::span<char> text, int32_t length, std::string_view lines) {
    const std::string_view header(text.data(), static_cast<size_t>(length));
    const size_t statusEnd = header.find("\r\n");
    const auto grown = static_cast<size_t>(length) + lines.size();
    // Nothing is inserted when there are no lines, no CRLF, or the result plus its terminating
    // zero would not fit; the length then comes back unchanged.
    if (lines.empty() || statusEnd == std::string_view::npos || grown >= text.size())
        return length;
    char* at = text.data() + statusEnd + 2;
    // memmove is needed because source and destination overlap: the rest of the header shifts
    // right by lines.size().
    std::memmove(at + lines.size(), at, static_cast<size_t>(length) - (statusEnd + 2));
    std::memcpy(at, lines.data(), lines.size());
    // A 100-byte header with 20 bytes of lines becomes 120 bytes long, with its zero at text[120].
    text[grown] = 0;
    return static_cast<int32_t>(grown);
}

}  // namespace vantrel
