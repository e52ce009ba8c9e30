#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>

#include "config/cp932_table.h"
#include "config/utf8_to_cp932.h"

namespace vantrel {
namespace {

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// glibc's converter, the generator's source of truth for the extension rows.
class CIconv {
  public:
    explicit CIconv(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
    ~CIconv() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The code of one character, or -1 when the character set has none.
    int Code(char32_t c) {
        std::string in = Utf8(c);
        char out[8];
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = out;
        size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return -1;
        const size_t length = sizeof out - outLeft;
        if (length == 1)
            return static_cast<unsigned char>(out[0]);
        if (length != 2)
            return -1;
        return (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]);
    }

  private:
    iconv_t cd_;
};

bool IsExtensionLead(int lead) {
    return lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
}

TEST(Utf8ToCp932, DocumentedSamples) {
    EXPECT_EQ(Utf8ToCp932("\xEF\xBD\xB1"), Bytes({0xB1}));        // U+FF71
    EXPECT_EQ(Utf8ToCp932("\xE3\x81\x82"), Bytes({0x82, 0xA0}));  // U+3042
    EXPECT_EQ(Utf8ToCp932("\xE2\x91\xA0"), Bytes({0x87, 0x40}));  // U+2460
    EXPECT_EQ(Utf8ToCp932("\xC2\xA7"), Bytes({0x81, 0x48}));      // U+00A7
}

TEST(Utf8ToCp932, RulesForEachRange) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Abc 1;\\~", "Abc 1;\\~"},
        {Utf8(0xD7) + Utf8(0xF7), Bytes({0x81, 0x7E, 0x81, 0x80})},
        {Utf8(0xA5), Bytes({0x81, 0x48})},
        {Utf8(0xFF61) + Utf8(0xFF9F), Bytes({0xA1, 0xDF})},
        {Utf8(0x2170), Bytes({0xFA, 0x40})},  // IBM code chosen over NEC-selected 0xEEEF
        {Utf8(0x2160), Bytes({0x87, 0x54})},  // NEC special row
        {Utf8(0x301C), Bytes({0x81, 0x60})},  // JIS X 0208 wave dash
        {Utf8(0xFF5E), Bytes({0x81, 0x48})},  // not a JIS X 0208 character
        {Utf8(0x2225), Bytes({0x81, 0x48})},
        {Utf8(0x4E9C), Bytes({0x88, 0x9F})},   // first level-1 kanji
        {Utf8(0x1F600), Bytes({0x81, 0x48})},  // four-byte sequence
        {Utf8(0xE000), Bytes({0x81, 0x48})},   // private use
        {"a\xE3\x81"
         "b",
         "a" + Bytes({0x81, 0x48}) + "b"},  // cut sequence
        {"\x80\xFF", Bytes({0x81, 0x48, 0x81, 0x48})},
        {"\xC0\xAF", Bytes({0x81, 0x48, 0x81, 0x48})},  // overlong "/": two bad bytes
        {"\xED\xA0\x80", Bytes({0x81, 0x48})},          // surrogate
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp932(c.in), c.out) << c.in;
}

TEST(Cp932Table, SortedAndCounted) {
    EXPECT_EQ(std::adjacent_find(
                  std::begin(kCp932Pairs), std::end(kCp932Pairs),
                  [](const Cp932Pair& a, const Cp932Pair& b) { return a.unicode >= b.unicode; }),
              std::end(kCp932Pairs));
    const auto extension =
        std::count_if(std::begin(kCp932Pairs), std::end(kCp932Pairs),
                      [](const Cp932Pair& p) { return IsExtensionLead(p.code >> 8); });
    EXPECT_EQ(extension, kCp932ExtensionPairCount);
}

// Every code point of the Basic Multilingual Plane is converted as the system's converters say:
// JIS X 0208 characters as glibc's SHIFT_JIS, extension characters as glibc's CP932, the rest
// to the replacement. glibc's SHIFT_JIS also gives the full-width cent, pound and not signs the
// codes that the standard mapping keeps for U+00A2, U+00A3 and U+00AC; the table follows the
// standard.
TEST(Cp932Table, AgreesWithTheSystemConverters) {
    CIconv sjis("SHIFT_JIS");
    CIconv cp932("CP932");
    ASSERT_TRUE(sjis.Ok() && cp932.Ok());
    int mismatches = 0;
    for (char32_t c = 0x100; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFF61 && c <= 0xFF9F))
            continue;
        const std::string got = Utf8ToCp932(Utf8(c));
        ASSERT_EQ(got.size(), 2u);
        const int code =
            (static_cast<unsigned char>(got[0]) << 8) | static_cast<unsigned char>(got[1]);
        const int jis = sjis.Code(c);
        const int ms = cp932.Code(c);
        int expected = kCp932Replacement;
        if (jis > 0xFF && (c < 0xFFE0 || c > 0xFFE2)) {
            expected = jis;
        } else if (ms > 0xFF && IsExtensionLead(ms >> 8)) {
            expected = ms;
        }
        if (code != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<int>(c) << " gives " << code
                          << ", expected " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vantrel
