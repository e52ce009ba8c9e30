// The checks before a request is served, without sockets: which Host names are this recorder,
// which clients count as this machine, which login everyone knows, and how failed logins slow.
#include "web/access_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "config/recorder_settings.h"
#include "config/settings_text.h"
#include "web/host_check.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HostCheck, AcceptsLiteralsLocalhostAndListedNamesOnly) {
    const std::vector<std::string> names = {"recorder", "plant-7.example.net"};
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1", true},
        {"192.0.2.10:38080", true},
        {"[::1]", true},
        {"[::1]:38080", true},
        {"[2001:db8::7]:443", true},
        {"localhost", true},
        {"LocalHost:38080", true},
        {"localhost.", true},
        {"recorder", true},
        {"RECORDER:8080", true},
        {"plant-7.example.net.", true},
        // A page of the attacker's own name, rebound to the recorder's address.
        {"attacker.example", false},
        {"attacker.example:38080", false},
        {"recorder.attacker.example", false},
        {"127.0.0.1.attacker.example", false},
        {"localhost.attacker.example", false},
        {"localhostx", false},
        // Malformed forms are no literal either.
        {"::1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[::1]:", false},
        {"[fe80::1%25eth0]", false},
        {"[127.0.0.1]", false},
        {"127.0.0.1:", false},
        {"127.0.0.1:99999999", false},
        {"127.0.0.1:8a", false},
        {"127.1", false},
        {"256.0.0.1", false},
        {"recorder:80:80", false},
        {":38080", false},
        {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedHost(c.host, names), c.accepted) << c.host;
}

TEST(ClientAddressTest, LoopbackOnlyForThisMachine) {
    const struct {
        const char* peer;
        bool loopback;
        const char* text;
        const char* key;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", "127.0.0.1"},
        {"127.200.3.4", true, "127.200.3.4", "127.200.3.4"},
        {"::1", true, "::1", "::/64"},
        {"::ffff:127.0.0.1", true, "127.0.0.1", "127.0.0.1"},
        {"::ffff:10.1.2.3", false, "10.1.2.3", "10.1.2.3"},
        {"10.1.2.3", false, "10.1.2.3", "10.1.2.3"},
        {"128.0.0.1", false, "128.0.0.1", "128.0.0.1"},
        {"126.255.255.255", false, "126.255.255.255", "126.255.255.255"},
        {"::2", false, "::2", "::/64"},
        {"::127.0.0.1", false, "::127.0.0.1", "::/64"},
        // One host usually has a whole /64: its addresses count as one client.
        {"2001:db8:1:2:aaaa::5", false, "2001:db8:1:2:aaaa::5", "2001:db8:1:2::/64"},
        {"fe80::1", false, "fe80::1", "fe80::/64"},
        {"", false, "", ""},
        {"not an address", false, "not an address", "not an address"},
    };
    for (const auto& c : cases) {
        const ClientAddress client = ReadClientAddress(c.peer);
        EXPECT_EQ(client.loopback, c.loopback) << c.peer;
        EXPECT_EQ(client.text, c.text) << c.peer;
        EXPECT_EQ(client.key, c.key) << c.peer;
    }
}

WebSettings Login(const char* user, const char* password) {
    WebSettings web{};
    SetText(web.LOGIN, user);
    SetText(web.PASSWORD, password);
    return web;
}

TEST(BuiltInLogin, TheDefaultPairOrNoLoginAtAll) {
    EXPECT_TRUE(IsBuiltInLogin(Login("admin", "tulvo")));
    EXPECT_TRUE(IsBuiltInLogin(Login("", "")));
    EXPECT_TRUE(IsBuiltInLogin(Login("", "secret")));
    EXPECT_FALSE(IsBuiltInLogin(Login("admin", "s3cret")));
    EXPECT_FALSE(IsBuiltInLogin(Login("Admin", "tulvo")));
    EXPECT_FALSE(IsBuiltInLogin(Login("operator", "tulvo")));
    auto settings = MakeDefaultSettings();
    EXPECT_TRUE(IsBuiltInLogin(settings->CFG_WEB));
}

// A gate whose burst lines are collected.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

class AccessGateTest : public ::testing::Test {
  protected:
    void SetUp() override { Lines().clear(); }

    AccessAnswer Ask(const std::string& peer, bool credentials, bool authorised,
                     Clock::time_point now, std::string_view host = "127.0.0.1:38080",
                     int32_t hostLines = 1) {
        AccessQuery query;
        query.host = host;
        query.hostLines = hostLines;
        query.credentialsGiven = credentials;
        query.authorised = authorised;
        query.now = now;
        query.headDeadline = now + headLeft;
        return gate.Check(query, web, [&peer] { return peer; });
    }

    CAccessGate gate{{"recorder"}, [](std::string_view line) { Lines().emplace_back(line); }};
    WebSettings web = Login("operator", "s3cret");
    Clock::duration headLeft = 2900ms;
    const Clock::time_point start = Clock::now();
};

TEST_F(AccessGateTest, BuiltInLoginServesOnlyThisMachine) {
    web = Login("admin", "tulvo");
    const AccessAnswer away = Ask("192.0.2.7", true, true, start);
    EXPECT_EQ(away.status, 403);
    EXPECT_NE(away.text.find("--set-login"), std::string_view::npos);
    EXPECT_EQ(Ask("::ffff:192.0.2.7", true, true, start).status, 403);
    EXPECT_EQ(Ask("2001:db8::7", true, true, start).status, 403);
    EXPECT_EQ(Ask("127.0.0.1", true, true, start).status, 0);
    EXPECT_EQ(Ask("::1", true, true, start).status, 0);
    EXPECT_EQ(Ask("::ffff:127.0.0.1", true, true, start).status, 0);
    // No login at all is no better.
    web = Login("", "");
    EXPECT_EQ(Ask("192.0.2.7", false, true, start).status, 403);
    // Once a login is set, the network is served.
    web = Login("admin", "an0ther");
    EXPECT_EQ(Ask("192.0.2.7", true, true, start).status, 0);
}

TEST_F(AccessGateTest, UnknownHostIsRefusedBeforeTheLogin) {
    EXPECT_EQ(Ask("127.0.0.1", false, false, start, "attacker.example").status, 421);
    EXPECT_EQ(Ask("127.0.0.1", true, true, start, "attacker.example:38080").status, 421);
    EXPECT_EQ(Ask("127.0.0.1", true, true, start, "recorder").status, 0);
    // Two Host headers: which one the browser meant cannot be told.
    EXPECT_EQ(Ask("127.0.0.1", true, true, start, "recorder", 2).status, 421);
    // Without a Host (HTTP/1.0) nothing is claimed.
    EXPECT_EQ(Ask("127.0.0.1", true, true, start, "", 0).status, 0);
    // Wrong logins with a refused Host are not counted.
    for (int i = 0; i < 10; ++i)
        Ask("192.0.2.7", true, false, start, "attacker.example");
    EXPECT_EQ(Ask("192.0.2.7", true, false, start).wait, 0ms);
}

TEST_F(AccessGateTest, FailedLoginsSlowDownPerClientAndACorrectOneNever) {
    const std::chrono::milliseconds expected[] = {0ms,   0ms,   0ms,    0ms,    0ms,
                                                  250ms, 500ms, 1000ms, 2000ms, 2000ms};
    auto now = start;
    for (const auto wait : expected) {
        const AccessAnswer answer = Ask("192.0.2.7", true, false, now);
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.wait, wait);
        now += 100ms;
    }
    // One line for the burst, with the address and the count.
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("192.0.2.7"), std::string::npos);
    EXPECT_NE(Lines()[0].find("5 times"), std::string::npos);
    // The right login is served at once; another client is not slowed by this one.
    EXPECT_EQ(Ask("192.0.2.7", true, true, now).status, 0);
    EXPECT_EQ(Ask("192.0.2.8", true, false, now).wait, 0ms);
    // A request without credentials asks for the login dialog; it is no failure.
    EXPECT_EQ(Ask("192.0.2.9", false, false, now).status, 401);
    for (int i = 0; i < 10; ++i)
        Ask("192.0.2.9", false, false, now);
    EXPECT_EQ(Ask("192.0.2.9", true, false, now).wait, 0ms);
    // A quiet minute ends the burst.
    now += kFailureWindow + 1s;
    EXPECT_EQ(Ask("192.0.2.7", true, false, now).wait, 0ms);
}

TEST_F(AccessGateTest, AWaitPastTheHeadDeadlineIsAnswered429AtOnce) {
    for (int i = 0; i < kFreeFailures + 3; ++i)
        Ask("192.0.2.7", true, false, start);
    headLeft = 1500ms;  // the client took its time over the head
    const AccessAnswer answer = Ask("192.0.2.7", true, false, start);
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.wait, 0ms);
    EXPECT_EQ(answer.retryAfter, 2);
    char text[1024];
    const std::string refusal(text, static_cast<size_t>(BuildRefusal(text, answer)));
    EXPECT_EQ(refusal.rfind("HTTP/1.1 429\r\n", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Retry-After: 2\r\n"), std::string::npos);
    EXPECT_NE(refusal.find("Connection: close\r\n"), std::string::npos);
}

TEST_F(AccessGateTest, IPv6ClientsOfOneNetworkShareACount) {
    for (int i = 0; i < kFreeFailures; ++i)
        Ask("2001:db8:1:2::" + std::to_string(i + 1), true, false, start);
    EXPECT_EQ(Ask("2001:db8:1:2::99", true, false, start).wait, kFirstDelay);
    EXPECT_EQ(Ask("2001:db8:1:3::1", true, false, start).wait, 0ms);
}

TEST(LoginThrottle, TheTableStaysBoundedAndForgetsTheOldestClient) {
    CLoginThrottle throttle([](std::string_view) {});
    const auto start = Clock::now();
    for (int i = 0; i < kFreeFailures; ++i)
        throttle.Failed("oldest", start);
    // Many more clients than the table holds, each failing once and later than the first.
    for (size_t i = 0; i < kThrottledClients; ++i)
        throttle.Failed("client " + std::to_string(i), start + 1ms);
    for (int i = 0; i < kFreeFailures - 1; ++i)
        throttle.Failed("client 5", start + 2ms);
    // The first client was forgotten to make room: its next failure starts a new burst.
    EXPECT_EQ(throttle.Failed("oldest", start + 3ms), std::chrono::milliseconds{0});
    // A client still held keeps its count.
    EXPECT_EQ(throttle.Failed("client 5", start + 3ms), kFirstDelay);
}

}  // namespace
}  // namespace vantrel
