// Feeds arbitrary bytes as the head of a plain HTTP request that reached the HTTPS port. The
// redirect must stay one status line, one Location header, the security headers and the close,
// whatever the head carried: no byte of it may end a line or start a header of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/http_response.h"
#include "web/https_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const std::string answer = vantrel::HttpsRedirectAnswer(head, 38080);
    constexpr std::string_view kStatus = "HTTP/1.0 301\r\nLocation: ";
    const std::string kEnd =
        "\r\n" + std::string(vantrel::kSecurityHeaderLines) + "Connection: close\r\n\r\n";
    const bool framed = answer.starts_with(kStatus) && answer.ends_with(kEnd) &&
                        answer.size() > kStatus.size() + kEnd.size();
    const std::string_view location =
        framed ? std::string_view(answer).substr(kStatus.size(),
                                                 answer.size() - kStatus.size() - kEnd.size())
               : std::string_view();
    bool clean = location.starts_with("https://");
    for (const char c : location)
        clean = clean && static_cast<unsigned char>(c) > ' ' && c != 0x7f;
    if (!clean) {
        std::fprintf(stderr, "unsafe redirect: %s\n", answer.c_str());
        std::abort();
    }
    return 0;
}
