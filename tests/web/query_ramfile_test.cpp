/*
 * Tests the query readers, the CRamfile tables of GET and POST handlers and the same-origin check
 * for POSTs. The readers look up a key by plain substring match in the whole request and leave the
 * output alone when the key is missing. CRamfile matches a path up to its query and calls the
 * stored handler with the owner pointer given when it was added; POST entries that take a
 * PostContext are reached only through the Post overload that passes one.
 */
#include <gtest/gtest.h>

#include <string>

#include "web/query.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

TEST(QueryTest, StringReader) {
    std::string text = "untouched";
    // The value runs from the key to the next "&" or the end of the text.
    EXPECT_TRUE(GetQueryString("/report_dir.json?s1=2023&s2=05", "s2=", text));
    EXPECT_EQ(text, "05");
    EXPECT_TRUE(GetQueryString("/report_dir.json?s1=2023&s2=05", "s1=", text));
    EXPECT_EQ(text, "2023");
    text = "untouched";
    EXPECT_FALSE(GetQueryString("/report_dir.json?s1=2023&s2=05", "s3=", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(GetQueryString("/a.json?xs1=9&s1=1", "s1=", text));  // plain substring match
    EXPECT_EQ(text, "9");
    EXPECT_TRUE(GetQueryString("/a.json?s1=&s2=1", "s1=", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(GetQueryString("/a.json?n=a%20b+c", "n=", text));  // nothing is decoded
    EXPECT_EQ(text, "a%20b+c");
}

TEST(QueryTest, IntReader) {
    struct Case {
        const char* request;
        bool found;
        int32_t value;
    };
    // Only a lowercase "0x" starts hex, so "0XFF" reads as 0 followed by junk; leading space and
    // "+" are skipped, 0xFFFFFFFF wraps to -1, and a decimal too large is clamped to 2147483647.
    const Case cases[] = {
        {"/x?v=0x1F", true, 31},  {"/x?v=0x1f&w=2", true, 31},
        {"/x?v=12abc", true, 12}, {"/x?v=abc", true, 0},
        {"/x?v=", true, 0},       {"/x?v=-42", true, -42},
        {"/x?v= +7", true, 7},    {"/x?v=0xZZ", true, 0},
        {"/x?v=0XFF", true, 0},   {"/x?v=0xFFFFFFFF", true, -1},
        {"/x?w=1", false, 99},    {"/x?v=99999999999", true, 2147483647},
    };
    for (const Case& c : cases) {
        // Set to 99 so the not-found case can show that the value is left untouched.
        int32_t value = 99;
        EXPECT_EQ(GetQueryInt(c.request, "v=", value), c.found) << c.request;
        EXPECT_EQ(value, c.value) << c.request;
    }
}

TEST(QueryTest, UnsignedReader) {
    struct Case {
        const char* request;
        bool found;
        uint32_t value;
    };
    // Decimal values too large clamp to 4294967295, while a minus sign negates modulo 2^32: -1
    // gives 4294967295 and -1073741824 gives 3221225472.
    const Case cases[] = {
        {"/x?v=3221225472", true, 3221225472u},
        {"/x?v=4294967295", true, 4294967295u},
        {"/x?v=4294967296", true, 4294967295u},
        {"/x?v=99999999999", true, 4294967295u},
        {"/x?v=0xC0000000", true, 3221225472u},

        {"/x?v=-1", true, 4294967295u},
        {"/x?v=-1073741824", true, 3221225472u},
        {"/x?v= +7x", true, 7u},
        {"/x?v=abc", true, 0u},
        {"/x?w=1", false, 99u},
    };
    for (const Case& c : cases) {
        uint32_t value = 99;
        EXPECT_EQ(GetQueryUInt(c.request, "v=", value), c.found) << c.request;
        EXPECT_EQ(value, c.value) << c.request;
    }
}

int32_t First(const char*, char* buffer, int32_t, void*) {
    buffer[0] = '1';
    return 1;
}
// Records the request it was called with into the string passed as owner, so a test can see which
// target reached the handler; with less than 6 bytes of room it returns -1.
int32_t Second(const char* request, char* buffer, int32_t capacity, void* owner) {
    *static_cast<std::string*>(owner) = request;
    const std::string text = "second";
    if (capacity < 6)
        return -1;
    text.copy(buffer, 6);
    return 6;
}

TEST(CRamfileTest, MatchingRules) {
    CRamfile table;
    std::string seen;
    table.AddGet("/trend.json", &seen, &Second);
    table.AddGet("/a", &seen, &First);
    table.AddGet("/event.json", &seen, &First);
    // Find returns the entry's index in the GET list, counting from 0 in order of adding; the
    // match is case-sensitive and a trailing "/" makes another path.
    EXPECT_EQ(table.Find("/trend.json"), 0);
    EXPECT_EQ(table.Find("/trend.json?code=5"), 0);
    EXPECT_EQ(table.Find("/trend.json?"), 0);
    EXPECT_EQ(table.Find("/event.json"), 2);
    EXPECT_EQ(table.Find("/Trend.json"), -1);
    EXPECT_EQ(table.Find("/trend.json/"), -1);
    // A "?" at index 0..2 does not end the key.
    EXPECT_EQ(table.Find("/a?x"), -1);
    table.AddGet("/a?x", &seen, &First);
    // Added as the fourth GET entry, the full "/a?x" is now its own key and is found at index 3.
    EXPECT_EQ(table.Find("/a?x"), 3);

    char buffer[16];
    EXPECT_EQ(table.Get("/trend.json?code=5", buffer, sizeof buffer), 6);
    EXPECT_EQ(seen, "/trend.json?code=5");
    // A path with no entry gives 0, not -1, from Get; Post searches only the POST list, which is
    // still empty here.
    EXPECT_EQ(table.Get("/nothing.json", buffer, sizeof buffer), 0);
    EXPECT_EQ(table.Post("/trend.json", buffer, 1), 0);  // lists are separate
}

TEST(CRamfileTest, SecondRegistrationReplacesTheFirst) {
    CRamfile table;
    std::string seen;
    table.AddPost("/comment.txt", nullptr, &First);
    // Same path added twice: the later handler and owner are the ones called.
    table.AddPost("/comment.txt", &seen, &Second);
    char body[8] = "body";
    EXPECT_EQ(table.Post("/comment.txt", body, sizeof body), 6);
    EXPECT_EQ(seen, "/comment.txt");
    // Find searches only the GET list, so a path held only as a POST entry is not found.
    EXPECT_EQ(table.Find("/comment.txt"), -1);
}

TEST(PostContextTest, OnlyScriptsOfThisServersPagesPass) {
    struct Case {
        const char* what;
        PostContext context;
        bool passes;
    };
    // Fields are user, client address, Host, Origin, Referer and whether the custom request header
    // was present; only the last three vary here.
    const auto with = [](std::string origin, std::string referer, bool requestedWith) {
        return PostContext{"admin",           "127.0.0.1",        "recorder:38080",
                           std::move(origin), std::move(referer), requestedWith};
    };
    // The origin must equal the scheme and Host exactly, over http or https; a Referer is used
    // only when Origin is empty, and its host must end where Host ends, so a sent "null" origin
    // refuses the request even with a matching Referer.
    const Case cases[] = {
        {"same origin with the header", with("http://recorder:38080", "", true), true},
        {"https origin", with("https://recorder:38080", "", true), true},
        {"referer of a page when no origin is sent",
         with("", "http://recorder:38080/#overview", true), true},
        {"no custom header (a cross-site form)", with("http://recorder:38080", "", false), false},
        {"another origin", with("http://evil.example", "", true), false},
        {"an origin that only begins with the host", with("http://recorder:38080.evil", "", true),
         false},
        {"another port", with("http://recorder:8080", "", true), false},
        {"a referer of another site", with("", "http://evil.example/recorder:38080/", true), false},
        {"a referer whose host only begins with ours", with("", "http://recorder:380801/", true),
         false},
        {"neither origin nor referer", with("", "", true), false},
        {"an origin that differs from a same-site referer",
         with("null", "http://recorder:38080/", true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameOriginRequest(c.context), c.passes) << c.what;
    }
    PostContext noHost = with("http://recorder:38080", "", true);
    // With no Host there is nothing to compare against, so every request is refused.
    noHost.host.clear();
    EXPECT_FALSE(IsSameOriginRequest(noHost));
}

TEST(CRamfileTest, ContextPostEntriesSeeTheContextAfterThePlainOnes) {
    CRamfile table;
    // Static because a captureless lambda is needed to convert to a plain function pointer, so the
    // handler cannot capture a local.
    static std::string seenUser;
    table.AddPost("/plain.txt", nullptr, [](const char*, char*, int32_t, void*) { return 1; });
    table.AddContextPost("/ack.txt", nullptr,
                         [](const PostContext& context, const char*, char*, int32_t, void*) {
                             seenUser = context.user;
                             return 2;
                         });
    char body[] = "x";
    const PostContext context{"operator", "", "", "", "", false};
    EXPECT_EQ(table.Post("/plain.txt", body, 1, context), 1);
    // The query is cut before matching, so "/ack.txt?x=1" reaches the context entry, which sees
    // the caller's user.
    EXPECT_EQ(table.Post("/ack.txt?x=1", body, 1, context), 2);
    EXPECT_EQ(seenUser, "operator");
    EXPECT_EQ(table.Post("/ack.txt", body, 1), 0) << "without a context the entry is not reached";
    EXPECT_EQ(table.Post("/other.txt", body, 1, context), 0);
}

}  // namespace
}  // namespace vantrel
