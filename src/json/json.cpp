#include "json/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "storage/utf8.h"

namespace vantrel {

namespace {

// Room for any int64 and any finite double in fixed notation: sign, 309 integer digits, point
// and three places.
constexpr int32_t kNumberText = std::numeric_limits<double>::max_exponent10 + 16;
// Written for each byte that does not belong to a well-formed UTF-8 sequence, so that no
// answer carries invalid UTF-8 whatever bytes a request or a file brought in.
constexpr std::string_view kReplacementCharacter = "\xef\xbf\xbd";

constexpr std::array<double, 4> kPowersOfTen = {1, 10, 100, 1000};
constexpr size_t kShortPiece = 16;
// Below this, value x 10^places and every half-integer near it are exact doubles.
constexpr double kExactScaled = 4503599627370496.0;  // 2^52

// The text of std::to_chars(value, fixed, places) for places 0..3, built from one scaled
// integer where that is exact: the exact decimal value of the double is rounded to nearest,
// ties to even, as to_chars does. Numbers are the bulk of the trend answers, and this costs a
// fraction of the general conversion. Larger numbers take the general conversion.
std::to_chars_result ToFixedChars(char* first, char* last, double value, int32_t places) {
    const double scale = kPowersOfTen[static_cast<size_t>(places)];
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * scale;
    if (!(scaled < kExactScaled) || last - first < kNumberText) {
        return std::to_chars(first, last, value, std::chars_format::fixed, places);
    }
    // scaled is the nearest double to the exact product and every half-integer here is a
    // double, so the product rounds as scaled does, except when scaled is itself a half-integer:
    // then the rounding error of the product (exact, by fma) decides the way.
    double rounded = std::nearbyint(scaled);
    if (scaled - std::floor(scaled) == 0.5) {
        const double error = std::fma(magnitude, scale, -scaled);
        if (error != 0) {
            rounded = error > 0 ? std::ceil(scaled) : std::floor(scaled);
        }
    }
    const auto units = static_cast<uint64_t>(rounded);
    const auto divisor = static_cast<uint64_t>(scale);
    char* out = first;
    if (std::signbit(value)) {
        *out++ = '-';
    }
    out = std::to_chars(out, last, units / divisor).ptr;
    if (places > 0) {
        *out++ = '.';
        uint64_t fraction = units % divisor;
        for (int32_t digit = places - 1; digit >= 0; --digit) {
            out[digit] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += places;
    }
    return {out, std::errc()};
}

char EscapeLetter(unsigned char c) {
    switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '/':
            return '/';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return 0;
    }
}

}  // namespace

void CJson::Put(std::string_view text) {
    if (overflowed_ || static_cast<int64_t>(length) + static_cast<int64_t>(text.size()) >
                           static_cast<int64_t>(capacity)) {
        overflowed_ = true;
        return;
    }
    // Most pieces are punctuation and short numbers: copied in place, they cost less than a
    // call of the library's copy, which pays off for the texts.
    char* out = buffer + length;
    if (text.size() <= kShortPiece) {
        for (const char c : text) {
            *out++ = c;
        }
    } else {
        text.copy(out, text.size());
    }
    length += static_cast<int32_t>(text.size());
}

void CJson::PutName(std::string_view name, std::string_view opener) {
    Put("\"");
    Put(name);
    Put("\":");
    Put(opener);
}

void CJson::PutEscaped(std::string_view text) {
    // Escapes are written in runs between special bytes so plain text is copied in one go.
    size_t runStart = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char letter = EscapeLetter(c);
        const size_t sequence = c >= 0x80 ? Utf8SequenceLength(text, i) : 1;
        // Stored text (channel names, comments) must never form markup, even in an answer that
        // a browser is somehow led to read as a page.
        const bool markup = c == '<' || c == '>' || c == '&';
        if (letter == 0 && c >= 0x20 && !markup && sequence > 0) {
            i += sequence;
            continue;
        }
        Put(text.substr(runStart, i - runStart));
        runStart = ++i;
        if (sequence == 0) {
            Put(kReplacementCharacter);
        } else if (letter != 0) {
            const char pair[2] = {'\\', letter};
            Put(std::string_view(pair, 2));
        } else {
            // Other control characters are not allowed raw inside a JSON string.
            static constexpr char kHex[] = "0123456789abcdef";
            const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            Put(std::string_view(escape, 6));
        }
    }
    Put(text.substr(runStart));
}

void CJson::PutInt(int64_t value) {
    char text[kNumberText];
    const auto result = std::to_chars(text, text + sizeof text, value);
    Put(std::string_view(text, result.ptr));
}

void CJson::PutFixed(double value, int32_t places) {
    // std::to_chars is locale-independent: the decimal separator stays a full stop even when
    // the desktop shell switched the process to a locale with a decimal comma.
    char text[kNumberText];
    const auto result =
        places >= 0 && places < static_cast<int32_t>(kPowersOfTen.size())
            ? ToFixedChars(text, text + sizeof text, value, places)
            : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    if (result.ec != std::errc()) {
        overflowed_ = true;
        return;
    }
    Put(std::string_view(text, result.ptr));
}

void CJson::PutNumber(double value) {
    // JSON has no NaN or infinity: a computed channel that produced one reads as no value.
    if (std::isfinite(value)) {
        PutFixed(value, 3);
    } else {
        Put("null");
    }
}

void CJson::PutFixedText(double value, int32_t places) {
    if (std::isnan(value)) {
        Put(kNotANumberText);
    } else if (std::isinf(value)) {
        Put(value > 0 ? kPlusInfinityText : kMinusInfinityText);
    } else {
        PutFixed(value, places);
    }
}

void CJson::Close(char closer, bool comma) {
    if (length > 0 && !overflowed_ && buffer[length - 1] == ',')
        --length;
    const char text[2] = {closer, ','};
    Put(std::string_view(text, comma ? 2 : 1));
}

void CJson::Begin() {
    length = 0;
    overflowed_ = false;
    Put("{");
}

void CJson::OpenObject(std::string_view name) {
    PutName(name, "{");
}

void CJson::OpenArray(std::string_view name) {
    PutName(name, "[");
}

void CJson::OpenElement() {
    Put("{");
}

void CJson::AddInt(std::string_view name, int32_t value) {
    PutName(name, "");
    PutInt(value);
    Put(",");
}

void CJson::AddUInt(std::string_view name, uint32_t value) {
    PutName(name, "");
    PutInt(value);
    Put(",");
}

void CJson::AddUInt64(std::string_view name, uint64_t value) {
    char text[kNumberText];
    const auto result = std::to_chars(text, text + sizeof text, value);
    PutName(name, "");
    Put(std::string_view(text, result.ptr));
    Put(",");
}

void CJson::AddReal(std::string_view name, double value) {
    PutName(name, "");
    PutNumber(value);
    Put(",");
}

void CJson::AddBool(std::string_view name, bool value) {
    PutName(name, value ? "true" : "false");
    Put(",");
}

void CJson::AddString(std::string_view name, std::string_view text) {
    PutName(name, "\"");
    PutEscaped(text);
    Put("\",");
}

void CJson::AddColor(std::string_view name, uint32_t colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    char text[6];
    for (int32_t i = 0; i < 6; ++i)
        text[i] = kHex[(colour >> (20 - 4 * i)) & 0xF];
    PutName(name, "\"#");
    Put(std::string_view(text, 6));
    Put("\",");
}

void CJson::AddIntText(std::string_view name, int32_t value) {
    PutName(name, "\"");
    PutInt(value);
    Put("\",");
}

void CJson::AddFixedText(std::string_view name, double value, int32_t places) {
    PutName(name, "\"");
    PutFixedText(value, ((places % 4) + 4) % 4);
    Put("\",");
}

void CJson::AddElement(std::string_view text) {
    Put("\"");
    PutEscaped(text);
    Put("\",");
}

void CJson::AddIntElement(int32_t value) {
    PutInt(value);
    Put(",");
}

void CJson::AddUIntElement(uint32_t value) {
    PutInt(value);
    Put(",");
}

void CJson::AddRealElement(double value) {
    PutNumber(value);
    Put(",");
}

void CJson::CloseObject() {
    Close('}', true);
}

void CJson::CloseArray() {
    Close(']', true);
}

int32_t CJson::End() {
    Close('}', false);
    if (length < capacity) {
        buffer[length] = 0;
    } else {
        overflowed_ = true;
    }
    return overflowed_ ? -1 : length;
}

}  // namespace vantrel
