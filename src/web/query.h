#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// URL parameter readers for virtual-file handlers. The key (such as "s1=") is matched as a
// plain substring anywhere in the request, path included; nothing is percent-decoded.

// Sets text to what follows the first occurrence of key, up to the next "&" or the end.
// Leaves text untouched and returns false when key does not occur.
bool GetQueryString(std::string_view request, std::string_view key, std::string& text);

// Reads the value after key: "0x" followed by hexadecimal digits, or a decimal integer with
// optional leading white space and sign. No digits read as 0 (still found). Values beyond the
// int32 range saturate.
bool GetQueryInt(std::string_view request, std::string_view key, int32_t& number);

// GetQueryInt for unsigned 32-bit values (codes, block ids): decimal values up to 4294967295 are
// read whole and larger ones saturate; a negative value gives the bit pattern GetQueryInt reads.
bool GetQueryUInt(std::string_view request, std::string_view key, uint32_t& number);

// A decimal integer: optional leading white space and sign, then digits up to the first other
// character. No digits read as 0; values beyond the int64 range saturate.
int64_t ReadDecimal(std::string_view text);

}  // namespace vantrel
