/*
 * Checks a Host header value against the forms the recorder answers to, and reads the machine's
 * host name for the list of accepted names. A bracketed IPv6 literal, an IPv4 literal or a name is
 * first split from an optional numeric port, then compared.
 */
#include "web/host_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace vantrel {

namespace {

constexpr std::string_view kLocalhost = "localhost";
// Digits of the largest port.
constexpr size_t kPortDigits = 5;

// A port is one to five digits; its value is not compared with 65535, so 99999 passes.
bool IsPort(std::string_view text) {
    return !text.empty() && text.size() <= kPortDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    // A final dot is dropped from each side, so "Recorder." equals "recorder". An empty name
    // matches nothing.
    if (!a.empty() && a.back() == '.')
        a.remove_suffix(1);
    if (!b.empty() && b.back() == '.')
        b.remove_suffix(1);
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsLiteral(int family, std::string_view text) {
    // The buffer is sized for IPv6 so it also holds an IPv4 result, and inet_pton needs a
    // zero-terminated copy of the view.
    unsigned char bytes[sizeof(in6_addr)];
    const std::string literal(text);
    return inet_pton(family, literal.c_str(), bytes) == 1;
}

}  // namespace

bool IsAcceptedHost(std::string_view host, std::span<const std::string> names) {
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view after = host.substr(close + 1);
        // After the closing bracket only nothing or ":port" may follow: "[::1]:8080" passes,
        // "[::1]x" fails.
        if (!after.empty() && !(after.front() == ':' && IsPort(after.substr(1))))
            return false;
        return IsLiteral(AF_INET6, host.substr(1, close - 1));
    }
    std::string_view name = host;
    // The last colon splits off the port, so "name:" is refused. Unbracketed "::1" leaves the name
    // ":", which matches no accepted form.
    if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        if (!IsPort(host.substr(colon + 1)))
            return false;
        name = host.substr(0, colon);
    }
    if (IsLiteral(AF_INET, name) || SameName(name, kLocalhost))
        return true;
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& own) { return SameName(name, own); });
}

std::vector<std::string> OwnHostNames() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back so the name ends in a zero even if gethostname truncates it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0)
        return {};
    return {name};
}

}  // namespace vantrel
