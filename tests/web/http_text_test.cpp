/*
 * Tests the web server's text output byte for byte: file response headers and their Content-Type
 * choice, status responses and inserted header lines, HTTP dates, request path normalising, Basic
 * credential decoding, length-aware string equality and gzip output. The header builders and
 * SetPath feed one another: SetPath reduces a request target to the lowercase path without its
 * query, and that is what BuildResponseHeader picks the type from. Gzip output is checked by
 * inflating it again with zlib, so every test compares real bytes, not just lengths.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "web/basic_auth.h"
#include "web/gzip.h"
#include "web/http_date.h"
#include "web/http_response.h"
#include "web/web_server.h"

namespace vantrel {
namespace {

// Builds into a stack buffer of kHeaderTextSize and copies exactly the returned count, so the
// result does not depend on a terminating zero.
std::string Header(const char* path, int32_t length, const char* modified, bool compressed,
                   bool keepAlive) {
    char text[kHeaderTextSize];
    const int32_t size = BuildResponseHeader(text, path, length, modified, compressed, keepAlive);
    return std::string(text, static_cast<size_t>(size));
}

// Each path shares one fixed header frame, so a wrong type, a missing Content-Disposition line or
// a type from a later row shows as a string mismatch.
TEST(ResponseHeaderTest, ContentTypeTableInOrder) {
    struct Case {
        const char* path;
        const char* typePart;
    };
    const Case cases[] = {
        {"/a.jpg", "image/jpeg"},
        {"/a.jpeg", "image/jpeg"},
        {"/a.png", "image/png"},
        {"/favicon.ico", "image/vnd.microsoft.icon"},
        {"/index.html", "text/html\r\nContent-Disposition: inline; filename=/index.html"},
        {"/a.htm", "text/html\r\nContent-Disposition: inline; filename=/a.htm"},
        {".hidden.html", "text/html"},
        {"/a.txt", "text/plain"},
        {"/ca.crt",
         "application/x-x509-ca-cert\r\nContent-Disposition: attachment; filename=/ca.crt"},
        {"/ca.der",
         "application/x-x509-ca-cert\r\nContent-Disposition: attachment; filename=/ca.der"},
        {"/t.json", "application/json; charset=utf-8"},
        {"/t.js", "text/javascript; charset=utf-8"},
        {"/t.css", "text/css"},
        {"/r.csv", "application/x-csv\r\nContent-Disposition: attachment; filename=/r.csv"},
        {"/a.class", "application/java-vm"},
        {"/a.jar", "application/java-vm"},
        {"/a.xml", "text/xml"},
        {"/a.pdf", "application/pdf"},
        {"/a.gif", "image/gif"},
        {"/a.mp3", "audio/mpeg"},
        {"/a.mp4", "audio/mp4"},
        {"/a.mpeg", "video/mpeg"},
        {"/a.mpg", "video/mpeg"},
        {"/a.bin", "application/octet-stream\r\nContent-Disposition: attachment; filename=/a.bin"},
        // Earlier rows win, and the whole path counts.
        {"/a.png.jpg", "image/jpeg"},
    };
    for (const Case& c : cases) {
        // With length 5, no modification date, no compression and keep-alive, only the
        // Content-Type part varies: the Keep-Alive line follows the status line, and Cache-Control
        // is no-store because no date is given.
        EXPECT_EQ(Header(c.path, 5, nullptr, false, true),
                  std::string("HTTP/1.1 200\r\nKeep-Alive: timeout=1\r\nContent-Type: ") +
                      c.typePart + "\r\nContent-Length: 5\r\nCache-Control: no-store\r\n\r\n")
            << c.path;
    }
}

// The query is the client's: whatever it holds, the type comes from the path, so stored text in
// a JSON answer is never served as a page.
TEST(ResponseHeaderTest, ContentTypeFromThePathAlone) {
    constexpr const char* kJson = "application/json; charset=utf-8";
    struct Case {
        const char* target;
        const char* typePart;
    };
    // Every target goes through SetPath first, so a query that looks like an extension, mixed
    // case, or a second "?" must not change the type.
    const Case cases[] = {
        {"/over_view.json?.html", kJson},
        {"/trend.json?.html", kJson},
        {"/alarm_ack.json?.htm", kJson},
        {"/Trend.JSON?x=1.HTML&y=.htm", kJson},
        {"/over_view.json?/../a.html", kJson},
        {"/over_view.json??.html", kJson},
        {"/a.txt?.svg.html", "text/plain"},
        {"/data.bin?f=.json",
         "application/octet-stream\r\nContent-Disposition: attachment; filename=/data.bin"},
        {"/index.html?x=.png", "text/html\r\nContent-Disposition: inline; filename=/index.html"},
        {"/?.html", "application/octet-stream\r\nContent-Disposition: attachment; filename=/"},
    };
    for (const Case& c : cases) {
        // SetPath fills both fields; the header is given name.lower, the lowercased path cut at
        // the first "?", so "/Trend.JSON?x=1.HTML&y=.htm" becomes "/trend.json" and matches the
        // JSON row.
        FileName name{};
        SetPath(name, c.target, nullptr);
        EXPECT_EQ(Header(name.lower, 5, nullptr, false, true),
                  std::string("HTTP/1.1 200\r\nKeep-Alive: timeout=1\r\nContent-Type: ") +
                      c.typePart + "\r\nContent-Length: 5\r\nCache-Control: no-store\r\n\r\n")
            << c.target;
    }
}

// These three cases change the flags that the table tests keep fixed: date, compression and
// keep-alive.
TEST(ResponseHeaderTest, VariantsByteForByte) {
    const char* date = "Sat, 01 Apr 2023 00:00:00 GMT";
    // With a date and keep-alive, the script answer carries Cache-Control no-cache and a
    // Last-Modified line holding the date unchanged.
    EXPECT_EQ(Header("/a.js", 10, date, false, true),
              "HTTP/1.1 200\r\nKeep-Alive: timeout=1\r\nContent-Type: text/javascript; "
              "charset=utf-8\r\nContent-Length: 10\r\nCache-Control: no-cache\r\nLast-Modified: "
              "Sat, 01 Apr 2023 00:00:00 "
              "GMT\r\n\r\n");
    // Compression adds a Content-Encoding line just before Content-Type, and Connection: close
    // takes the place of the Keep-Alive line.
    EXPECT_EQ(Header("/a.json", 77, nullptr, true, false),
              "HTTP/1.1 200\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Type: "
              "application/json; charset=utf-8\r\nContent-Length: 77\r\nCache-Control: "
              "no-store\r\n\r\n");
    // A date is passed here too, yet with close on a CSS file the expected header has no-store and
    // no Last-Modified line.
    EXPECT_EQ(Header("/a.css", 0, date, false, false),
              "HTTP/1.1 200\r\nConnection: close\r\nContent-Type: text/css\r\nContent-Length: "
              "0\r\nCache-Control: no-store\r\n\r\n");
}

// Status answers use an HTTP/1.0 status line, unlike the HTTP/1.1 line of file headers.
TEST(ResponseHeaderTest, StatusResponses) {
    constexpr const char* kChallenge =
        "WWW-Authenticate: Basic realm=\"VTR1\"\r\nContent-Type: text/html\r\n";
    constexpr const char* kChallengeBody =
        "<HTML><BODY>Authorization Required\r\n</BODY></HTML>\r\n";
    struct Case {
        int32_t code;
        bool keepAlive;
        std::string text;
        std::string_view allow = {};
    };
    constexpr const char* kKept = "Connection: keep-alive\r\nKeep-Alive: timeout=1\r\n";
    // The 401 length of 52 is the challenge body counted out: "<HTML><BODY>" 12, "Authorization
    // Required" 22, CRLF 2, "</BODY></HTML>" 14, CRLF 2.
    const Case cases[] = {
        {200, false, "HTTP/1.0 200\r\n\r\n"},
        {304, false, "HTTP/1.0 304\r\n\r\n"},
        {400, false, "HTTP/1.0 400\r\n\r\n"},
        {404, false, "HTTP/1.0 404\r\n\r\n"},
        {413, false, "HTTP/1.0 413\r\n\r\n"},
        {401, false, std::string("HTTP/1.0 401\r\n") + kChallenge + "\r\n" + kChallengeBody},
        // Kept open, an answer states where it ends; a 304 has no body to measure.
        // and how long it waits for the next request.
        {304, true, std::string("HTTP/1.0 304\r\n") + kKept + "\r\n"},
        {404, true, std::string("HTTP/1.0 404\r\n") + kKept + "Content-Length: 0\r\n\r\n"},
        {200, true, std::string("HTTP/1.0 200\r\n") + kKept + "Content-Length: 0\r\n\r\n"},
        {401, true,
         std::string("HTTP/1.0 401\r\n") + kChallenge + kKept + "Content-Length: 52\r\n\r\n" +
             kChallengeBody},
        // A refused method names those served.
        {405, true,
         std::string("HTTP/1.0 405\r\nAllow: GET, HEAD, POST\r\n") + kKept +
             "Content-Length: 0\r\n\r\n",
         "GET, HEAD, POST"},
        {501, false, "HTTP/1.0 501\r\nAllow: GET, HEAD, POST\r\n\r\n", "GET, HEAD, POST"},
    };
    char text[kHeaderTextSize];
    for (const Case& c : cases) {
        // When allow is left empty, the cases expect no Allow line at all; only the 405 and 501
        // cases pass one.
        const int32_t length = BuildStatusResponse(text, c.code, c.keepAlive, c.allow);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text)
            << c.code << " " << c.keepAlive;
    }
}

TEST(ResponseHeaderTest, HeaderLinesGoAfterTheStatusLine) {
    const std::string lines = "Strict-Transport-Security: max-age=5\r\n";
    char text[kHeaderTextSize];
    int32_t length = BuildStatusResponse(text, 404, false);
    // The lines go between the status line and the closing blank line, the returned length grows
    // by their size, and the text stays zero-terminated for EXPECT_STREQ.
    EXPECT_EQ(InsertHeaderLines(text, length, lines), length + static_cast<int32_t>(lines.size()));
    EXPECT_STREQ(text, "HTTP/1.0 404\r\nStrict-Transport-Security: max-age=5\r\n\r\n");
    length = BuildStatusResponse(text, 404, false);
    // An empty insert returns the length unchanged and leaves the text as it was.
    EXPECT_EQ(InsertHeaderLines(text, length, ""), length);
    EXPECT_STREQ(text, "HTTP/1.0 404\r\n\r\n");
    // Lines that do not fit leave the header as it was.
    char small[24] = "HTTP/1.0 404\r\n\r\n";
    // The 16-byte header plus the 38-byte line would need 54 bytes, more than the 24 of the
    // buffer, so the call returns 16 and writes nothing.
    EXPECT_EQ(InsertHeaderLines(small, 16, lines), 16);
    EXPECT_STREQ(small, "HTTP/1.0 404\r\n\r\n");
}

// HttpDate holds year, month, day, hour, minute and second; the weekday is not stored, so each
// expected text checks the computed one, including a leap day and 1970.
TEST(HttpDateTest, FormatsWithComputedWeekday) {
    struct Case {
        HttpDate date;
        const char* text;
    };
    const Case cases[] = {
        {kFallbackHttpDate, "Sat, 01 Apr 2023 00:00:00 GMT"},
        {{2024, 2, 29, 23, 59, 59}, "Thu, 29 Feb 2024 23:59:59 GMT"},
        {{2000, 1, 1, 0, 0, 0}, "Sat, 01 Jan 2000 00:00:00 GMT"},
        {{2026, 12, 13, 9, 5, 7}, "Sun, 13 Dec 2026 09:05:07 GMT"},
        {{1970, 1, 1, 0, 0, 0}, "Thu, 01 Jan 1970 00:00:00 GMT"},
    };
    for (const Case& c : cases) {
        char text[kDateTextSize];
        FormatHttpDate(c.date, text);
        EXPECT_STREQ(text, c.text);
    }
    // HttpDateFromTm turns the gmtime_r fields, whose year counts from 1900 and month from 0, into
    // an HttpDate; matching the direct leap-day case shows both offsets are applied.
    const std::time_t leapDay = 1709251199;  // 2024-02-29 23:59:59 UTC
    std::tm fields{};
    gmtime_r(&leapDay, &fields);
    char text[kDateTextSize];
    FormatHttpDate(HttpDateFromTm(fields), text);
    EXPECT_STREQ(text, "Thu, 29 Feb 2024 23:59:59 GMT");
}

TEST(SetPathTest, DefaultCutAndLowerCase) {
    FileName name{};
    // The default replaces both "/" and an empty target; with a null default "/" stays as it is.
    SetPath(name, "/", "/index.html");
    EXPECT_STREQ(name.path, "/index.html");
    SetPath(name, "", "/index.html");
    EXPECT_STREQ(name.path, "/index.html");
    SetPath(name, "/", nullptr);
    EXPECT_STREQ(name.path, "/");
    // path keeps the target as given, query included, while lower drops everything from "?" and
    // lowercases the rest.
    SetPath(name, "/Data/Trend.JSON?Q=A", nullptr);
    EXPECT_STREQ(name.path, "/Data/Trend.JSON?Q=A");
    EXPECT_STREQ(name.lower, "/data/trend.json");
    // A 201-character target is cut to 127 characters in path; lower ends up with 127 as well, "/"
    // plus 126 lowercased letters.
    const std::string longPath = "/" + std::string(200, 'X');
    SetPath(name, longPath, nullptr);
    EXPECT_EQ(std::string(name.path), longPath.substr(0, 127));
    EXPECT_EQ(std::string(name.lower), "/" + std::string(126, 'x'));
}

TEST(BasicCredentialsTest, DecodingRules) {
    struct Case {
        const char* encoded;
        const char* user;
        const char* password;
    };
    // Decoding ends at padding, at the end of the text, at a space or at a byte of 128 or more;
    // the first colon splits user from password, and text without a colon is all user.
    const Case cases[] = {
        {"dXNlcjpwYXNz", "user", "pass"},  // user:pass
        {"dXNlcg==", "user", ""},          // no colon
        {"dXNlcjpwYQ==", "user", "pa"},    // padding ends the text
        {"dXNlcjpwYQ", "user", "pa"},      // partial group without padding
        {"dXNlcjpw", "user", "p"},         // user:p
        {"dXNlcjpwYXNz trailing", "user", "pass"},
        {"dXNl"
         "\xc3\xa9"
         "cjpwYXNz",
         "use", ""},               // a byte of 128 or more stops decoding
        {"OnBhc3M=", "", "pass"},  // :pass
        {"", "", ""},
        {"Y", "", ""},  // one character carries no byte
    };
    for (const Case& c : cases) {
        const Credentials credentials = DecodeBasicCredentials(c.encoded);
        EXPECT_EQ(credentials.user, c.user) << c.encoded;
        EXPECT_EQ(credentials.password, c.password) << c.encoded;
    }
    // Decoding stops after the group that reaches 128 bytes.
    const std::string longText(400, 'Q');  // "QQQQ" decodes to three bytes 0x41 0x04 0x10
    // Each "QQQQ" group yields three bytes, none of them a colon, so all go to the user: 42 groups
    // give 126 bytes, still under 128, and the 43rd brings it to 129, where decoding stops.
    const Credentials cut = DecodeBasicCredentials(longText);
    EXPECT_EQ(cut.user.size(), 129u);
}

TEST(BasicCredentialsTest, ConstantTimeEquality) {
    // A trailing zero byte or a one-character length difference must make the answer false, even
    // when the shorter text is a prefix of the longer one.
    EXPECT_TRUE(EqualsInConstantTime("", ""));
    EXPECT_TRUE(EqualsInConstantTime("secret", "secret"));
    EXPECT_FALSE(EqualsInConstantTime("secret", "secreT"));
    EXPECT_FALSE(EqualsInConstantTime("secret", std::string_view("secret\0", 7)));
    EXPECT_FALSE(EqualsInConstantTime(std::string_view("secret\0", 7), "secret"));
    EXPECT_FALSE(EqualsInConstantTime("", "x"));
    EXPECT_FALSE(EqualsInConstantTime(std::string(300, 'a'), std::string(299, 'a')));
    EXPECT_TRUE(EqualsInConstantTime(std::string(300, 'a'), std::string(300, 'a')));
}

// Inflates packed[0..length) in one pass into a buffer of exactly plainSize bytes and returns it
// only if the gzip stream ends there; a short, long or broken stream yields an empty string.
std::string Inflate(const std::vector<char>& packed, int32_t length, size_t plainSize) {
    std::string back(plainSize, '\0');
    z_stream stream{};
    // Window bits 15 plus 16 make zlib expect a gzip header and trailer, not a raw zlib stream.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = reinterpret_cast<Bytef*>(back.data());
    stream.avail_out = static_cast<uInt>(back.size());
    // Z_FINISH with a single call only reports Z_STREAM_END when the whole member fits into the
    // output; if the output is bigger than plainSize, the call stops short and the helper returns
    // empty.
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    inflateEnd(&stream);
    return whole ? back : std::string();
}

TEST(GzipTest, RoundTripAndTooSmallOutput) {
    std::string input;
    for (int i = 0; i < 5000; ++i)
        input += std::to_string(i * 37 % 101) + ",";
    std::vector<char> output(kCompressCapacity);
    // length is in and out: the output capacity on entry, the compressed size on success.
    int32_t length = kCompressCapacity;
    ASSERT_EQ(GzipCompress(output.data(), length, input.data(), static_cast<int32_t>(input.size())),
              0);
    // A gzip member has at least a 10-byte header and an 8-byte trailer, so more than 18 bytes
    // means some deflate data was written.
    ASSERT_GT(length, 18);
    EXPECT_EQ(static_cast<unsigned char>(output[0]), 0x1f);  // gzip magic
    EXPECT_EQ(static_cast<unsigned char>(output[1]), 0x8b);
    EXPECT_EQ(Inflate(output, length, input.size()), input);

    // With only 16 bytes of room, compression fails with Z_BUF_ERROR and length is left at its
    // input value.
    int32_t tiny = 16;
    EXPECT_EQ(GzipCompress(output.data(), tiny, input.data(), static_cast<int32_t>(input.size())),
              Z_BUF_ERROR);
    EXPECT_EQ(tiny, 16);
}

TEST(GzipTest, ReusedCompressorGivesWholeMembersAfterAFailure) {
    // Each body stands alone: nothing of the one before, a failed one included, leaks into it.
    CGzipCompressor compressor;
    std::vector<char> output(kCompressCapacity);
    // One body repeats a character, one is very short and one is over 70000 bytes with a distinct
    // tail, so a stream carried over from an earlier call would show up as a failed inflate.
    const std::string bodies[] = {std::string(3000, 'a'), "short", std::string(70000, 'b') + "end"};
    // The second round starts right after the last failed call of the first one, which checks that
    // a failure does not spoil the next compression.
    for (int32_t round = 0; round < 2; ++round) {
        for (const std::string& body : bodies) {
            int32_t length = kCompressCapacity;
            ASSERT_EQ(compressor.Compress(output.data(), length, body.data(),
                                          static_cast<int32_t>(body.size())),
                      0);
            EXPECT_EQ(Inflate(output, length, body.size()), body);
            int32_t tiny = 12;
            EXPECT_EQ(compressor.Compress(output.data(), tiny, body.data(),
                                          static_cast<int32_t>(body.size())),
                      Z_BUF_ERROR);
        }
    }
}

}  // namespace
}  // namespace vantrel
