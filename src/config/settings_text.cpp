#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr size_t kMaxContinuationBytes = 3;

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

}  // namespace

size_t Utf8PrefixLength(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return text.size();
    // Step back to the lead byte of the character the limit would cut. A longer run of
    // continuation bytes is not a character; it is cut at the limit.
    for (size_t back = 0; back <= kMaxContinuationBytes && back <= limit; ++back) {
        if (!IsContinuation(text[limit - back]))
            return limit - back;
    }
    return limit;
}

}  // namespace vantrel
