/*
 * Tests IsValidUtf8 on well-formed text and on each kind of malformed UTF-8. Also tests
 * Utf8SequenceLength at the lead bytes of mixed text.
 */
#include "storage/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct Utf8Case {
    const char* what;
    std::string text;
    bool valid;
};

TEST(Utf8Test, AcceptsWellFormedTextAndRefusesEveryMalformedForm) {
    // The malformed cases cover overlong forms, surrogates, values above U+10FFFF and sequences
    // cut short at the end.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ASCII with DEL", "abc\x7f", true},
        {"two-byte", "\xc3\xa9", true},
        {"Japanese", "\xe3\x81\x82\xe6\xb8\xa9", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"stray continuation", "\x80", false},
        {"Latin-1 bytes", "\x7f\xe9\xff", false},
        {"overlong NUL", "\xc0\x80", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"cut three-byte", "\xe3\x81", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lead byte F5", "\xf5\x80\x80\x80", false},
        {"valid then cut", "ok\xe3", false},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
}

TEST(Utf8Test, SequenceLengthStepsThroughMixedText) {
    // Byte offsets: a is at 0, the two-byte letter at 1, the three-byte one at 3 and the four-byte
    // one at 6. Offset 2 is a continuation byte, so its length is 0.
    const std::string text = "a\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80";
    EXPECT_EQ(Utf8SequenceLength(text, 0), 1u);
    EXPECT_EQ(Utf8SequenceLength(text, 1), 2u);
    EXPECT_EQ(Utf8SequenceLength(text, 3), 3u);
    EXPECT_EQ(Utf8SequenceLength(text, 6), 4u);
    EXPECT_EQ(Utf8SequenceLength(text, 2), 0u);
}

}  // namespace
}  // namespace vantrel
