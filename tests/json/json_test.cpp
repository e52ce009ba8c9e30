/*
 * Tests CJson, which builds a JSON answer in a char buffer the caller supplies. Begin opens the
 * top object, the Add calls append keyed members or array elements, and the Open and Close calls
 * nest objects and arrays. End closes the answer and returns its length, or -1 when something was
 * dropped for lack of room. One writer serves several answers, each starting with Begin. The tests
 * pin number formats, the escaping of strings, markup and bad UTF-8, and values that are not
 * finite, check fixed-point text against std::to_chars, and test IsWellFormedJson, the strict
 * parser that judges every answer.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json_check.h"

namespace vantrel {
namespace {

// Uses length rather than the terminating zero, so it also reads a buffer filled to its last byte.
std::string Written(const CJson& json) {
    return std::string(json.buffer, json.length);
}

TEST(CJsonTest, EmptyContainersAndTrailingCommas) {
    char buffer[256];
    CJson json(buffer, sizeof buffer);
    // Begin resets the writer, so one object serves each answer below.
    json.Begin();
    // An empty object closes with no stray comma, and End returns its length, 2.
    EXPECT_EQ(json.End(), 2);
    EXPECT_STREQ(buffer, "{}");

    json.Begin();
    json.OpenArray("AI");
    json.CloseArray();
    json.End();
    EXPECT_STREQ(buffer, "{\"AI\":[]}");

    json.Begin();
    json.OpenArray("list");
    json.AddIntElement(1);
    json.AddIntElement(-2);
    // OpenElement opens an unnamed object inside the array, and CloseObject ends it like a named
    // one.
    json.OpenElement();
    json.AddInt("a", 3);
    json.CloseObject();
    json.CloseArray();
    json.OpenObject("o");
    json.CloseObject();
    // 4000000000 does not fit an int32_t, which is why it goes through AddUInt.
    json.AddUInt("u", 4000000000u);
    const int32_t length = json.End();
    EXPECT_STREQ(buffer, "{\"list\":[1,-2,{\"a\":3}],\"o\":{},\"u\":4000000000}");
    // End's result equals the length of the text, so the terminating zero is not counted.
    EXPECT_EQ(length, static_cast<int32_t>(std::string(buffer).size()));
}

TEST(CJsonTest, ValueFormats) {
    char buffer[512];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    // AddReal writes three decimals: 1.23456 becomes 1.235 and -0.5 becomes -0.500.
    json.AddReal("r", 1.23456);
    json.AddReal("n", -0.5);
    // A colour is # followed by six lowercase hex digits; only the low 24 bits show, so 0x12345678
    // gives #345678.
    json.AddColor("c", 0x00ff0a);
    json.AddColor("big", 0x12345678);  // only six digits are meaningful
    // AddIntText writes the integer as a quoted string.
    json.AddIntText("t", -7);
    // AddFixedText quotes the number with the given places, rounded as std::to_chars does: the
    // ties 2.5 and 2.25 go to even as 2 and 2.2, and 1.005, stored slightly below, gives 1.00.
    json.AddFixedText("f0", 2.5, 0);
    json.AddFixedText("f1", 2.25, 1);
    json.AddFixedText("f2", 1.005, 2);
    json.AddFixedText("f3", 1.0, 3);
    json.AddFixedText("f5", 1.0, 5);  // places modulo 4
    json.OpenArray("e");
    json.AddUIntElement(7u);
    // A large real keeps all its digits and is written without an exponent.
    json.AddRealElement(1e10);
    json.CloseArray();
    json.End();
    EXPECT_STREQ(buffer,
                 "{\"r\":1.235,\"n\":-0.500,\"c\":\"#00ff0a\",\"big\":\"#345678\",\"t\":\"-7\","
                 "\"f0\":\"2\",\"f1\":\"2.2\",\"f2\":\"1.00\",\"f3\":\"1.000\",\"f5\":\"1.0\","
                 "\"e\":[7,10000000000.000]}");
}

TEST(CJsonTest, StringsAreEscaped) {
    char buffer[256];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    // The quote, slash, backslash and the five control characters that have short escapes each get
    // their two-character escape.
    json.AddString("s", "a\"b/c\nd\\e\b\f\r\t");
    json.OpenArray("x");
    json.AddElement(std::string("\x01\x1f\x7f", 3));
    json.AddElement("\xe6\xb8\xa9");  // UTF-8 passes unchanged
    json.CloseArray();
    json.End();
    EXPECT_STREQ(buffer,
                 "{\"s\":\"a\\\"b\\/c\\nd\\\\e\\b\\f\\r\\t\",\"x\":[\"\\u0001\\u001f\x7f\","
                 "\"\xe6\xb8\xa9\"]}");
}

// A channel name or comment that holds markup stays inert text in any answer, whatever type a
// browser would be led to read it as.
TEST(CJsonTest, MarkupCharactersAreEscaped) {
    struct Case {
        const char* text;
        const char* json;
    };
    const Case cases[] = {
        {"<img src=x onerror=alert(1)>", "\\u003cimg src=x onerror=alert(1)\\u003e"},
        {"</script><script>", "\\u003c\\/script\\u003e\\u003cscript\\u003e"},
        {"a&amp;b", "a\\u0026amp;b"},
        {"<!--", "\\u003c!--"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        CJson json(buffer, sizeof buffer);
        json.Begin();
        json.AddString("s", c.text);
        json.OpenArray("e");
        json.AddElement(c.text);
        json.CloseArray();
        json.End();
        const std::string written(buffer);
        EXPECT_EQ(written, std::string("{\"s\":\"") + c.json + "\",\"e\":[\"" + c.json + "\"]}");
        // The escaped text must also parse as strict JSON.
        EXPECT_TRUE(IsWellFormedJson(written)) << written;
    }
}

TEST(CJsonTest, OverflowDropsWholeTokensAndEndReportsIt) {
    char buffer[16];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    json.AddInt("abc", 1);  // {"abc":1,  -> 9 bytes
    EXPECT_FALSE(json.Overflowed());
    // The string does not fit in the rest of the 16 bytes, so it is dropped whole; the length
    // stays within the buffer and End reports -1.
    json.AddString("long", "does not fit");
    EXPECT_TRUE(json.Overflowed());
    EXPECT_LE(json.length, 16);
    EXPECT_EQ(json.End(), -1);

    char exact[3];
    CJson tight(exact, sizeof exact);
    tight.Begin();
    EXPECT_EQ(tight.End(), 2);  // "{}" plus the terminating zero fills it
    EXPECT_EQ(Written(tight), "{}");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Values that are not finite become null wherever a JSON number is written, and NaN, +Inf or -Inf
// inside AddFixedText's quoted text. NaN loses its sign, while -0.0 keeps it.
TEST(CJsonTest, NumbersThatAreNotFiniteStayValidJson) {
    struct Case {
        double value;
        const char* number;  // AddReal and AddRealElement
        const char* text;    // AddFixedText with one place
    };
    const std::vector<Case> cases = {
        {kNaN, "null", "NaN"},    {-kNaN, "null", "NaN"},
        {kInf, "null", "+Inf"},   {-kInf, "null", "-Inf"},
        {-0.0, "-0.000", "-0.0"}, {1e10, "10000000000.000", "10000000000.0"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        CJson json(buffer, sizeof buffer);
        json.Begin();
        json.AddReal("r", c.value);
        json.AddFixedText("t", c.value, 1);
        json.OpenArray("a");
        json.AddRealElement(c.value);
        json.CloseArray();
        // Ends the case before the comparison if the answer overflowed.
        ASSERT_GT(json.End(), 0) << c.number;
        EXPECT_EQ(Written(json), std::string("{\"r\":") + c.number + ",\"t\":\"" + c.text +
                                     "\",\"a\":[" + c.number + "]}");
        EXPECT_TRUE(IsWellFormedJson(Written(json))) << Written(json);
    }
}

// The largest double has 309 integer digits, and three full copies with decimals still fit in 4096
// bytes.
TEST(CJsonTest, EveryFiniteDoubleIsWrittenInFull) {
    std::vector<char> buffer(4096);
    CJson json(buffer.data(), static_cast<int32_t>(buffer.size()));
    json.Begin();
    json.AddReal("max", kMax);
    json.OpenArray("a");
    json.AddRealElement(-kMax);
    json.CloseArray();
    json.AddFixedText("t", -kMax, 3);
    ASSERT_GT(json.End(), 0);
    const std::string text = Written(json);
    EXPECT_TRUE(IsWellFormedJson(text)) << text;
    // A leading run of digits with no point shows that the value was not written in exponent form.
    EXPECT_TRUE(text.starts_with("{\"max\":179769313486231570")) << text;
}

// Numbers are written by a fast path where it is exact; its text must be the general
// conversion's to the byte, ties and the edges of the fast range included.
TEST(CJsonTest, FixedNumbersMatchTheGeneralConversion) {
    // 0.0625 is an exact binary tie at three places, which to_chars rounds to even as 0.062, while
    // 0.0005 and 0.0015 only look like ties. 4503599627370496 is 2 to the 52nd, where doubles stop
    // having a fractional part; 9007199254740993 becomes 2 to the 53rd when stored; 1e-310 is
    // subnormal.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0005,
                                  0.0625,
                                  -0.0625,
                                  0.0015,
                                  2.5e-3,
                                  0.1,
                                  1.0 / 3,
                                  -0.0004,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  99.9995,
                                  1e10,
                                  -1e10,
                                  4503599627370.4955,
                                  4503599627370496.0,
                                  9007199254740993.0,
                                  1e-310,
                                  -1e-300};
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(20240501);
    for (int i = 0; i < 20000; ++i) {
        // Every exponent from tiny to beyond the fast range, and decimal ties in between.
        const double mantissa = std::uniform_real_distribution<double>(-1, 1)(random);
        const int exponent = std::uniform_int_distribution<int>(-12, 18)(random);
        values.push_back(mantissa * std::pow(10.0, exponent));
        // An integer from -1000000 to 1000000 divided by 2000 lands on a multiple of 0.0005
        // between -500 and 500, so many values sit near a decimal tie at three places; for
        // example, 1 / 2000 = 0.0005.
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                         2000);
    }
    for (const double value : values) {
        for (int32_t places = 0; places <= 3; ++places) {
            char expected[400];
            const auto end = std::to_chars(expected, expected + sizeof expected, value,
                                           std::chars_format::fixed, places);
            char buffer[512];
            CJson json(buffer, sizeof buffer);
            json.Begin();
            json.AddFixedText("t", value, places);
            // AddReal always writes three decimals, so it is compared only with the three-place
            // text.
            if (places == 3) {
                json.AddReal("r", value);
            }
            ASSERT_GT(json.End(), 0);
            const std::string number(expected, end.ptr);
            const std::string text = "{\"t\":\"" + number + "\"" +
                                     (places == 3 ? ",\"r\":" + number : std::string()) + "}";
            // hexfloat shows the exact double behind a mismatch.
            ASSERT_EQ(Written(json), text) << std::hexfloat << value;
        }
    }
}

// Each byte of a sequence that is not valid UTF-8 becomes one copy of fffd, well-formed sequences
// pass unchanged, and characters around them are still escaped as usual.
TEST(CJsonTest, InvalidUtf8IsReplacedByteForByte) {
    const std::string fffd = "\xef\xbf\xbd";
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"\xff\xfe", fffd + fffd},
        {"a\xe6\xb8", "a" + fffd + fffd},                 // cut short
        {"\xc0\xaf/", fffd + fffd + "\\/"},               // overlong
        {"\xed\xa0\x80", fffd + fffd + fffd},             // surrogate
        {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\x80\"", fffd + "\\\""},                        // stray continuation byte
        {"\xe6\xb8\xa9\xf0\x9f\x98\x80", "\xe6\xb8\xa9\xf0\x9f\x98\x80"},  // well-formed
    };
    for (const Case& c : cases) {
        char buffer[256];
        CJson json(buffer, sizeof buffer);
        json.Begin();
        json.AddString("s", c.text);
        json.OpenArray("e");
        json.AddElement(c.text);
        json.CloseArray();
        ASSERT_GT(json.End(), 0);
        EXPECT_EQ(Written(json), "{\"s\":\"" + c.written + "\",\"e\":[\"" + c.written + "\"]}");
        EXPECT_TRUE(IsWellFormedJson(Written(json))) << Written(json);
    }
}

// The shape of trend.json and over_view.json with a pen whose computed value is not a number
// and channel texts that arrived as stray bytes.
TEST(CJsonTest, TrendAnswerWithNotANumberPenAndBrokenTextParses) {
    std::vector<char> buffer(8192);
    CJson json(buffer.data(), static_cast<int32_t>(buffer.size()));
    json.Begin();
    json.AddUInt("Code", 7);
    json.OpenObject("Monitor");
    json.OpenArray("Time");
    for (const int32_t part : {2026, 12, 13, 21, 0, 0, 500})
        json.AddIntElement(part);
    json.CloseArray();
    json.OpenArray("Pen");
    // pow of a negative number to 0.5 is NaN and exp(1000) overflows to infinity, so three of the
    // four pens hold no finite value.
    for (const double real : {std::pow(-4.0, 0.5), std::exp(1000.0), -std::exp(1000.0), 1.5}) {
        json.OpenElement();
        json.AddColor("BarColor", 0xff0000);
        json.AddInt("Org", 0);
        json.AddReal("Real", real);
        json.CloseObject();
    }
    json.CloseArray();
    json.CloseObject();
    json.OpenArray("Trend");
    json.OpenElement();
    json.OpenArray("Real");
    json.AddRealElement(kNaN);
    json.AddRealElement(kInf);
    json.CloseArray();
    json.OpenArray("Event");
    json.OpenElement();
    json.AddString("ch_name", "OI\xff");
    json.AddString("message", "\xfe\x01");
    json.CloseObject();
    json.CloseArray();
    json.CloseObject();
    json.CloseArray();
    json.OpenArray("OI");
    json.OpenElement();
    // log(-1) is NaN, and here it is written as quoted text.
    json.AddFixedText("Real", std::log(-1.0), 2);
    json.CloseObject();
    json.CloseArray();
    json.OpenArray("basedir");
    // Stray bytes in an array element are replaced as well.
    json.AddElement("\xff\xfe");
    json.CloseArray();
    ASSERT_GT(json.End(), 0);
    // Only well-formedness is checked: the whole answer must parse.
    EXPECT_TRUE(IsWellFormedJson(Written(json))) << Written(json);
}

TEST(JsonCheckTest, AcceptsStrictJsonOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"{}", true},
        {" {\"a\":[1,-2.5e+3,0,true,false,null,\"x\\u00e9\"]} ", true},
        {"[\"\xe6\xb8\xa9\"]", true},
        {"", false},
        {"{\"a\":nan}", false},
        {"{\"a\":-nan}", false},
        {"{\"a\":inf}", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"[01]", false},
        {"[1.]", false},
        {"[\"\xff\"]", false},
        {"[\"\x01\"]", false},
        {"[\"\\x\"]", false},
        {"[\"\\u12g4\"]", false},
        {"{} {}", false},
        {"{\"a\"}", false},
        {"[\"open", false},
        {std::string(65, '[') + std::string(65, ']'), false},
        {std::string(64, '[') + std::string(64, ']'), true},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsWellFormedJson(text), valid) << text;
}

}  // namespace
}  // namespace vantrel
