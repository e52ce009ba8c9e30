#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vantrel {

// Length of the longest prefix of `text` of at most `limit` bytes that does not end inside a
// UTF-8 sequence.
size_t Utf8PrefixLength(std::string_view text, size_t limit);

// Stores `text` in a fixed text field, cut on a character boundary to fit, zero-filling the rest.
template <size_t N>
void SetText(char (&field)[N], std::string_view text) {
    const size_t length = Utf8PrefixLength(text, N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

// Appends `text` to a fixed text field within its size, cut on a character boundary.
template <size_t N>
void AppendText(char (&field)[N], std::string_view text) {
    const size_t used = ::strnlen(field, N - 1);
    const size_t length = Utf8PrefixLength(text, N - 1 - used);
    std::memcpy(field + used, text.data(), length);
    std::memset(field + used + length, 0, N - used - length);
}

// The text of a fixed text field.
template <size_t N>
std::string_view TextOf(const char (&field)[N]) {
    return {field, ::strnlen(field, N)};
}

}  // namespace vantrel
