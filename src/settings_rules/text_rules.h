#pragma once

#include <string_view>

namespace vantrel {

// Characters a text field accepts.
enum class CharClass {
    Any,
    Ascii,  // printable ASCII, 32..126
    Http,   // ASCII digits, letters and '_'
    Ssid,   // ASCII digits, letters, '_' and '-'
};

bool InCharClass(char32_t c, CharClass charClass);

// The text is well-formed UTF-8, keeps to its class and has at most `characters` UTF-16 units
// (the unit the text fields count).
bool TextFollows(std::string_view utf8, int characters, CharClass charClass);

}  // namespace vantrel
