#include "settings_rules/text_rules.h"

namespace vantrel {

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Bytes of the sequence a lead byte opens; 0 for a byte that cannot open one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes the character at `at`, advancing it; false on a malformed sequence.
bool NextCharacter(std::string_view text, size_t& at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = SequenceLength(lead);
    if (length == 0 || at + length > text.size())
        return false;
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    c = lead & kLeadMask[length];
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the last plane.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return false;
    at += length;
    return true;
}

}  // namespace

bool InCharClass(char32_t c, CharClass charClass) {
    switch (charClass) {
        case CharClass::Any:
            return true;
        case CharClass::Ascii:
            return c >= 32 && c <= 126;
        case CharClass::Http:
            return IsAsciiAlnum(c) || c == U'_';
        case CharClass::Ssid:
            return IsAsciiAlnum(c) || c == U'_' || c == U'-';
    }
    return false;
}

bool TextFollows(std::string_view utf8, int characters, CharClass charClass) {
    // Counted in UTF-16 units, as the fields count what is typed.
    int units = 0;
    size_t at = 0;
    char32_t c = 0;
    while (at < utf8.size()) {
        if (!NextCharacter(utf8, at, c) || !InCharClass(c, charClass))
            return false;
        units += c > 0xFFFF ? 2 : 1;
    }
    return units <= characters;
}

}  // namespace vantrel
