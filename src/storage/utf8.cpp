#include "storage/utf8.h"

namespace vantrel {
namespace {

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

}  // namespace

// The ranges of the well-formed byte sequences of the Unicode standard (its table 3-7): the
// second byte's range depends on the lead byte, which rules out overlong forms, surrogates and
// code points above U+10FFFF.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const size_t left = text.size() - at;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || !InRange(byte(1), low, high))
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!InRange(byte(i), 0x80, 0xBF))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

}  // namespace vantrel
