#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

// Integer text of config.xml: an optional "-", then decimal digits, or hexadecimal digits after
// "0x"/"0X", up to the first other character; only the first 20 characters count. Text that is
// not a number reads as 0. The result wraps modulo 2^64; fields keep their low bits.
uint64_t ParseConfigInteger(std::string_view text);

// Double text of config.xml: "0x"/"0X" and hexadecimal digits give the IEEE bit pattern;
// otherwise a decimal floating-point number. Returns false, with `value` 0.0, when the converter
// refuses the text (trailing characters, overflow, positive infinity; a pattern that is an
// infinity or not a number).
bool ParseConfigDouble(std::string_view text, double& value);

// An entry index after the base name: decimal digits, or "0x"/"0X" and hexadecimal digits.
// Returns -1 for anything else or an index not below `count`.
int ParseEntryIndex(std::string_view text, int count);

}  // namespace vantrel
