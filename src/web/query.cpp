#include "web/query.h"

#include <limits>

namespace vantrel {

namespace {

int32_t Saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t ReadHex(std::string_view text) {
    // Read as an unsigned 32-bit pattern so 0xFFFFFFFF gives -1, as a register mask would.
    uint32_t value = 0;
    for (char c : text) {
        const int32_t digit = HexDigit(c);
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

int32_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (text[i] - '0');
    }
    return Saturate(negative ? -value : value);
}

}  // namespace

bool GetQueryString(std::string_view request, std::string_view key, std::string& text) {
    const size_t at = request.find(key);
    if (at == std::string_view::npos)
        return false;
    const std::string_view rest = request.substr(at + key.size());
    text.assign(rest.substr(0, rest.find('&')));
    return true;
}

bool GetQueryInt(std::string_view request, std::string_view key, int32_t& number) {
    std::string text;
    if (!GetQueryString(request, key, text))
        return false;
    number = text.starts_with("0x") ? ReadHex(std::string_view(text).substr(2)) : ReadDecimal(text);
    return true;
}

}  // namespace vantrel
