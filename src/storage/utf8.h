#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel {

// Length (1..4) of the well-formed UTF-8 sequence that starts at text[at], or 0 when the bytes
// there are not one: a stray continuation byte, an overlong form, a surrogate, a code point
// above U+10FFFF or a sequence cut short by the end of the text.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace vantrel
