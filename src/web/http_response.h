#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

// Capacity of the text of one response header or whole status response.
inline constexpr int32_t kHeaderTextSize = 4100;
// A kept connection that brings no new request within this time is closed. Kept answers say so
// ("Keep-Alive: timeout=1"), so that a client does not send its next request into a connection
// the server is closing.
inline constexpr std::chrono::seconds kKeptConnectionIdle{1};

// Lines every answer carries, static and virtual files, status answers and redirects alike: the
// browser takes the type as sent, runs scripts and loads everything else only from this
// recorder (the pages have no inline script; the favicon is a data: image), and no other site
// may frame the pages. Stored text served in any answer then never runs as script here.
inline constexpr std::string_view kSecurityHeaderLines =
    "X-Content-Type-Options: nosniff\r\n"
    "Content-Security-Policy: default-src 'self'; img-src 'self' data:; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'\r\n";

// The header of a 200 answer to GET or HEAD. lowerPath, the path without its query, picks the
// content type (first match in a fixed table, tested as "contains"); lastModified may be null.
// Returns the header length (without the terminating zero written after it).
int32_t BuildResponseHeader(std::span<char> text, const char* lowerPath, int32_t length,
                            const char* lastModified, bool compressed, bool keepAlive);

// The header of a 200 answer to GET whose body is streamed: in chunks (chunked transfer coding)
// when length is negative, else of length bytes. downloadName, when not empty, replaces the path
// as the file name of types that name one. Returns the length.
int32_t BuildStreamHeader(std::span<char> text, const char* lowerPath,
                          std::string_view downloadName, int32_t length, bool keepAlive);

// The header of a JSON answer with its own status code (answering POST entries).
int32_t BuildJsonAnswerHeader(std::span<char> text, int32_t code, int32_t length, bool keepAlive);

// Every answer other than a 200 to GET or HEAD: "HTTP/1.0 <code>", for 401 the Basic challenge,
// and the methods in allow as an Allow header when it is not empty. keepAlive adds "Connection:
// keep-alive" and, except for 304, the body's length. Returns the length.
int32_t BuildStatusResponse(std::span<char> text, int32_t code, bool keepAlive,
                            std::string_view allow = {});

// Puts lines ("Name: value\r\n" each) after the status line of the header of length bytes in
// text; the new length, or length unchanged when they do not fit.
int32_t InsertHeaderLines(std::span<char> text, int32_t length, std::string_view lines);

}  // namespace vantrel
