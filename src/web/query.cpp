/*
 * Reads integer values out of a request's query text. A key's value runs up to the next '&' and is
 * read as hex after "0x", or as decimal otherwise, with the decimal clamped into the target type.
 */
#include "web/query.h"

#include <charconv>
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

uint32_t SaturateUnsigned(int64_t value) {
    if (value > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    // Negative values are clamped as int32 and then reinterpreted, so -1 gives 4294967295.
    return value < 0 ? static_cast<uint32_t>(Saturate(value)) : static_cast<uint32_t>(value);
}

bool IsSpace(char c) {
    // Space plus tab, LF, VT, FF and CR, the characters from '\t' to '\r'.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t ReadHex(std::string_view text) {
    // Read as an unsigned 32-bit pattern so 0xFFFFFFFF gives -1, as a register mask would.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    (void)end;
    // Text that holds no hex number leaves value at 0 and gives 0; a number of more than 64 bits
    // gives -1.
    if (error == std::errc::result_out_of_range)
        return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

int64_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    // Leading blanks and one '+' are skipped because std::from_chars accepts neither; text that
    // then holds no number gives 0.
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // The sign picks the saturated end: "-99999999999999999999" gives INT64_MIN.
        return text.substr(i).starts_with('-') ? std::numeric_limits<int64_t>::min()
                                               : std::numeric_limits<int64_t>::max();
    }
    return value;
}

bool GetQueryString(std::string_view request, std::string_view key, std::string& text) {
    // The key is found anywhere in request, first match only: for "a=1&b=2" and key "b=", text is
    // "2".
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
    // Decimal "3000000000" becomes INT32_MAX through Saturate, while hex "0xFFFFFFFF" becomes -1.
    number = text.starts_with("0x") ? ReadHex(std::string_view(text).substr(2))
                                    : Saturate(ReadDecimal(text));
    return true;
}

bool GetQueryUInt(std::string_view request, std::string_view key, uint32_t& number) {
    std::string text;
    if (!GetQueryString(request, key, text))
        return false;
    number = text.starts_with("0x")
                 ? static_cast<uint32_t>(ReadHex(std::string_view(text).substr(2)))
                 : SaturateUnsigned(ReadDecimal(text));
    return true;
}

}  // namespace vantrel
