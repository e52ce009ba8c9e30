/*
 * Tests CJson, which writes a JSON object into a fixed caller buffer: Begin starts or restarts the
 * object, the Add, Open and Close calls append members, and End closes it and returns the length,
 * or -1 after any overflow. length and buffer stay readable after End.
 */
#include "web/json.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Reads by json.length, so it does not depend on a terminating zero.
std::string Written(const CJson& json) {
    return std::string(json.buffer, json.length);
}

TEST(CJsonTest, EmptyContainersAndTrailingCommas) {
    char buffer[256];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    // End drops the trailing comma left by earlier members, so an empty object comes out as "{}"
    // with length 2.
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
    json.OpenElement();
    json.AddInt("a", 3);
    json.CloseObject();
    json.CloseArray();
    json.OpenObject("o");
    json.CloseObject();
    // A value above the int32_t range, so AddUInt must write it unsigned.
    json.AddUInt("u", 4000000000u);
    const int32_t length = json.End();
    EXPECT_STREQ(buffer, "{\"list\":[1,-2,{\"a\":3}],\"o\":{},\"u\":4000000000}");
    EXPECT_EQ(length, static_cast<int32_t>(std::string(buffer).size()));
}

TEST(CJsonTest, ValueFormats) {
    char buffer[512];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    json.AddReal("r", 1.23456);
    json.AddReal("n", -0.5);
    json.AddColor("c", 0x00ff0a);
    json.AddColor("big", 0x12345678);  // only six digits are meaningful
    json.AddIntText("t", -7);
    json.AddFixedText("f0", 2.5, 0);
    json.AddFixedText("f1", 2.25, 1);
    // Two places of 1.005 give "1.00", and 2.25 at one place gives "2.2"; the expected texts lock
    // in this rounding.
    json.AddFixedText("f2", 1.005, 2);
    json.AddFixedText("f3", 1.0, 3);
    json.AddFixedText("f5", 1.0, 5);  // places modulo 4
    json.OpenArray("e");
    json.AddUIntElement(7u);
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

TEST(CJsonTest, OverflowDropsWholeTokensAndEndReportsIt) {
    char buffer[16];
    CJson json(buffer, sizeof buffer);
    json.Begin();
    json.AddInt("abc", 1);  // {"abc":1,  -> 9 bytes
    EXPECT_FALSE(json.Overflowed());
    json.AddString("long", "does not fit");
    EXPECT_TRUE(json.Overflowed());
    EXPECT_LE(json.length, 16);
    // Once a token did not fit, End reports -1 although length stays within the buffer.
    EXPECT_EQ(json.End(), -1);

    char exact[3];
    CJson tight(exact, sizeof exact);
    tight.Begin();
    EXPECT_EQ(tight.End(), 2);  // "{}" plus the terminating zero fills it
    EXPECT_EQ(Written(tight), "{}");
}

}  // namespace
}  // namespace vantrel
