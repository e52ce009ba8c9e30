/*
 * Converts UTF-8 text to Shift_JIS one decoded character at a time. Decode turns each sequence
 * into a code point or kNoCharacter. Utf8ToCp932 then picks one of a few fixed mappings (an ASCII
 * byte, a half-width katakana byte, or the two fixed double-byte codes for × and ÷), or looks the
 * character up in the sorted kCp932Pairs table through TableCode. Anything unmapped is written as
 * the two-byte kCp932Replacement, including U+0080..U+00FF other than × and ÷.
 */
#include "config/utf8_to_cp932.h"

#include <algorithm>
#include <cstdint>

#include "config/cp932_table.h"

namespace vantrel {
namespace {

constexpr uint32_t kHalfWidthKatakanaFirst = 0xFF61;
constexpr uint32_t kHalfWidthKatakanaLast = 0xFF9F;
// Subtracting this offset maps U+FF61..U+FF9F onto the single bytes 0xA1..0xDF; for example U+FF71
// - 0xFEC0 = 0xB1.
constexpr uint32_t kHalfWidthKatakanaOffset = 0xFEC0;
constexpr uint32_t kMultiplicationSign = 0x00D7;
constexpr uint16_t kMultiplicationCode = 0x817E;
constexpr uint32_t kDivisionSign = 0x00F7;
constexpr uint16_t kDivisionCode = 0x8180;
// Decode never returns this as a character, because it refuses every code point above 0xFFFF.
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0u) == 0x80u;
}

// Decodes the sequence at text[i], advancing i. A four-byte character and malformed bytes give
// kNoCharacter; a malformed sequence consumes its lead byte and the continuation bytes that
// followed it.
uint32_t Decode(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    // length counts the continuation bytes expected, and smallest is the lowest code point that
    // length may encode, so overlong forms are refused; the C0 and C1 leads are left out of the
    // two-byte range for the same reason.
    size_t length = 0;
    uint32_t code = 0;
    uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        code = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        code = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        code = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return kNoCharacter;
    }
    size_t taken = 0;
    // Stops at the first byte that is not a continuation byte and leaves it for the next call, so
    // a truncated sequence consumes only the bytes it has.
    while (taken < length && i < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[i]))) {
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
        ++i;
        ++taken;
    }
    // Refuses short sequences, overlong encodings (E0 80 80 decodes to 0, below 0x800), UTF-16
    // surrogates, and every four-byte sequence, since each of those decodes above 0xFFFF.
    if (taken != length || code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0xFFFF) {
        return kNoCharacter;
    }
    return code;
}

uint16_t TableCode(uint32_t character) {
    const auto* end = kCp932Pairs + kCp932PairCount;
    // lower_bound needs kCp932Pairs sorted by ascending unicode; a character that is not in the
    // table gets the replacement code.
    const auto* found = std::lower_bound(
        kCp932Pairs, end, character,
        [](const Cp932Pair& pair, uint32_t value) { return pair.unicode < value; });
    return found != end && found->unicode == character ? found->code : kCp932Replacement;
}

// High byte first: the lead byte, then the trail byte.
void AppendDoubleByte(std::string& out, uint16_t code) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFFu);
}

}  // namespace

std::string Utf8ToCp932(std::string_view text) {
    std::string out;
    // Each input byte yields at most two output bytes. A malformed single byte gives 2, an ASCII
    // byte gives 1, and a 2- or 3-byte sequence gives 1 or 2.
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        const uint32_t character = Decode(text, i);
        if (character < 0x80) {
            out += static_cast<char>(character);
        } else if (character >= kHalfWidthKatakanaFirst && character <= kHalfWidthKatakanaLast) {
            out += static_cast<char>(character - kHalfWidthKatakanaOffset);
        } else if (character == kMultiplicationSign) {
            AppendDoubleByte(out, kMultiplicationCode);
        } else if (character == kDivisionSign) {
            AppendDoubleByte(out, kDivisionCode);
        } else if (character >= 0x100 && character != kNoCharacter) {
            AppendDoubleByte(out, TableCode(character));
        } else {
            AppendDoubleByte(out, kCp932Replacement);
        }
    }
    return out;
}

}  // namespace vantrel
