#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// Shift_JIS (code page 932) code written for a character that has none: the full-width "?".
inline constexpr uint16_t kCp932Replacement = 0x8148;

// Converts UTF-8 text to Shift_JIS for the report CSV files. ASCII stays as it is, half-width
// katakana become single bytes, other characters take their JIS X 0208 code or else their code
// page 932 extension code; characters without one, four-byte sequences and malformed bytes
// become kCp932Replacement. The result is at most twice as long as the input.
std::string Utf8ToCp932(std::string_view text);

}  // namespace vantrel
