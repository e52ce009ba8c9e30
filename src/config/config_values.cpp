/*
 * Turns number texts of config.xml into values. Integers wrap and never fail, doubles come from
 * decimal text or a hexadecimal bit pattern, and entry indexes must consist of digits only. One
 * digit reader serves both bases and counts the digits it took; the index parser uses that count
 * to refuse trailing characters.
 */
#include "config/config_values.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>

#include "storage/trace.h"

namespace vantrel {
namespace {

// Texts are cut to this length before reading: room for "0x" and 16 hexadecimal digits, or a sign
// and 19 decimal digits.
constexpr size_t kIntegerTextLimit = 20;
// Longer index texts could wrap around to a small index.
constexpr size_t kMaxIndexDigits = 8;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool HasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Digits from the start of `text` up to the first other character; `digits` counts them.
uint64_t ReadDigits(std::string_view text, int base, size_t& digits) {
    uint64_t value = 0;
    digits = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        // HexDigit also accepts letters, so this base check is what stops a decimal read at
        // 'a'..'f'.
        if (digit < 0 || digit >= base)
            break;
        // On overflow this wraps modulo 2^64, as ParseConfigInteger promises.
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        ++digits;
    }
    return value;
}

uint64_t ReadNumber(std::string_view text, size_t& digits) {
    return HasHexPrefix(text) ? ReadDigits(text.substr(2), 16, digits)
                              : ReadDigits(text, 10, digits);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

uint64_t ParseConfigInteger(std::string_view text) {
    text = text.substr(0, kIntegerTextLimit);
    const bool negative = !text.empty() && text[0] == '-';
    size_t digits = 0;
    const uint64_t magnitude = ReadNumber(text.substr(negative ? 1 : 0), digits);
    // Unsigned negation: "-1" gives 2^64-1, whose low 16 bits read as 65535 in a uint16_t field.
    return negative ? 0 - magnitude : magnitude;
}

bool ParseConfigDouble(std::string_view text, double& value) {
    value = 0.0;
    if (HasHexPrefix(text)) {
        size_t digits = 0;
        // The digits are the raw IEEE-754 bits: "0x3FF0000000000000" gives 1.0. Characters after
        // the hexadecimal digits are not looked at on this path.
        const double pattern = std::bit_cast<double>(ReadDigits(text.substr(2), 16, digits));
        if (!std::isfinite(pattern))
            return false;
        value = pattern;
        return true;
    }
    // Decimal text as the C library reads it, but independent of the process locale.
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    // from_chars refuses a leading '+', so a single one is skipped; "+-1" and "++1" keep it and
    // are refused.
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-' &&
        text[start + 1] != '+') {
        ++start;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error == std::errc::invalid_argument) {
        if (first == last)
            return true;  // nothing but blanks: 0.0
        Trace("float *ep = %c\n", *first);
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        Trace("float errono = %d\n", ERANGE);
        return false;
    }
    if (end != last) {
        Trace("float *ep = %c\n", *end);
        return false;
    }
    // from_chars accepts "inf" text, and this refuses only the positive infinity.
    if (std::isinf(parsed) && parsed > 0) {
        Trace("float HUGE_VAL = %f\n", parsed);
        return false;
    }
    value = parsed;
    return true;
}

int ParseEntryIndex(std::string_view text, int count) {
    size_t digits = 0;
    const uint64_t index = ReadNumber(text, digits);
    const size_t prefix = HasHexPrefix(text) ? 2 : 0;
    // With count 16, "3" gives 3 and "0x0F" gives 15, while "", "16", "3a" and a nine-digit text
    // all give -1.
    if (digits == 0 || digits > kMaxIndexDigits || prefix + digits != text.size() ||
        index >= static_cast<uint64_t>(count)) {
        return -1;
    }
    return static_cast<int>(index);
}

}  // namespace vantrel
