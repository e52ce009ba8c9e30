// The settings routes of a running engine over real sockets: what a browser page reads, checks
// and applies, and what a cross-site page or a broken body cannot do.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "config/config_base.h"
#include "config/settings_text.h"
#include "engine/sampling.h"
#include "engine/simulated_clock.h"
#include "http_client.h"
#include "loopback.h"
#include "storage/data_folder.h"
#include "storage/user_profile.h"
#include "web/ramfile.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using rapidjson::Document;
using test::HttpAnswer;
using test::HttpClient;

constexpr int64_t kStartUtcMs = 1710072000050;  // 2024-03-10 12:00:00.050 UTC
constexpr int32_t kJstBias = -32400;
constexpr double kPace = 20;  // simulated ms per real ms
// The default wait for WaitFor. It must cover the simulated engine starting or moving its server.
constexpr auto kPatience = 20s;
constexpr const char* kLogin = "admin";
constexpr const char* kSecret = "Secret_42";
// The custom header the recorder's own page sends with every POST. Leaving it out, or giving it
// another value, makes a request cross-site.
constexpr std::string_view kOwnPage = "X-Vantrel-Request: 1\r\n";

// Polls every 2 ms and returns true as soon as the condition holds, or false once the timeout has
// passed.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = kPatience) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Compact JSON of a value, used as the body of a POST.
std::string Stringify(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// A running CSampling engine with its web server on a free loopback port. The login admin /
// Secret_42 is saved before the engine is built.
class SettingsApiTest : public test::ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        RecorderSettings settings = *config_.Current();
        settings.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        SetText(settings.CFG_WEB.LOGIN, kLogin);
        SetText(settings.CFG_WEB.PASSWORD, kSecret);
        ASSERT_TRUE(config_.Save(settings));
        SamplingOptions options;
        options.web.htmlFolder = folder_;
        options.web.bindAddress = "127.0.0.1";
        engine_ = std::make_unique<CSampling>(config_, clock_, std::move(options));
        port_ = static_cast<int32_t>(settings.CFG_WEB.PORT);
        // The engine starts its server asynchronously, so tests begin only once it listens on the
        // chosen port.
        ASSERT_TRUE(WaitFor([&] { return engine_->WebPort() == port_; }));
    }

    void TearDown() override {
        // The engine stops before the base fixture restores the language and removes the profile
        // and folder.
        engine_.reset();
        ApiTest::TearDown();
    }

    // Port 0 means the fixture's port. A compressed answer is inflated, so tests always see plain
    // JSON.
    HttpAnswer Send(const std::string& request, int32_t port = 0) {
        HttpClient client(port == 0 ? port_ : port);
        EXPECT_TRUE(client.Send(request));
        HttpAnswer answer = client.Read();
        if (answer.Has("Content-Encoding"))
            answer.body = test::Gunzip(answer.body);
        return answer;
    }

    HttpAnswer Get(std::string_view path, std::string_view credentials = "admin:Secret_42",
                   int32_t port = 0) {
        return Send(test::Get(path, credentials), port);
    }

    // Builds a raw HTTP/1.1 POST with a Host header matching the server, a JSON content type,
    // Basic authorization, the given extra headers, and an exact Content-Length. Each extra header
    // must end in CRLF.
    HttpAnswer Post(std::string_view path, std::string_view body,
                    std::string_view headers = kOwnPage,
                    std::string_view credentials = "admin:Secret_42") {
        std::string request = "POST ";
        request.append(path).append(" HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                    "\r\nContent-Type: application/json\r\n");
        request.append("Authorization: Basic ").append(test::Base64(credentials)).append("\r\n");
        request.append(headers);
        request.append("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        request.append(body);
        return Send(request);
    }

    // GET /settings.json as a change body: its check and settings, ready to be edited.
    Document CurrentChange() {
        // The read answer carries "language", but a change body with an unknown top key is
        // refused, so it is dropped here.
        Document document = Parse(Get("/settings.json").body);
        document.RemoveMember("language");
        return document;
    }

    // The value is deep-copied into the change's allocator before Pointer::Set takes it.
    static void Set(Document& change, const char* pointer, const rapidjson::Value& value) {
        rapidjson::Value copy(value, change.GetAllocator());
        rapidjson::Pointer(pointer).Set(change, copy);
    }
    static void SetString(Document& change, const char* pointer, const char* text) {
        rapidjson::Pointer(pointer).Set(change, text);
    }

    // The 8-character token of the current settings. An apply must carry the token of the settings
    // it was based on.
    std::string Check() { return Parse(Get("/settings.json").body)["check"].GetString(); }

    CConfigBase config_;
    CSimulatedClock clock_{kStartUtcMs, kJstBias, kPace};
    std::unique_ptr<CSampling> engine_;
    int32_t port_ = 0;
};

TEST_F(SettingsApiTest, ReadingNeverSendsThePassword) {
    const HttpAnswer answer = Get("/settings.json");
    ASSERT_TRUE(answer.received);
    EXPECT_NE(answer.body.find("\"settings\""), std::string::npos);
    EXPECT_EQ(answer.body.find(kSecret), std::string::npos);
    const Document document = Parse(answer.body);
    const rapidjson::Value& web = document["settings"]["CFG_WEB"];
    EXPECT_STREQ(web["PASSWORD"].GetString(), "");
    EXPECT_TRUE(web["password_set"].GetBool());
    EXPECT_STREQ(web["LOGIN"].GetString(), kLogin);
    // The check token is always 8 characters.
    EXPECT_EQ(std::string(document["check"].GetString()).size(), 8u);
    EXPECT_STREQ(document["language"].GetString(), "ja");
    EXPECT_EQ(document["settings"]["CFG_AI"]["AI"].Size(), 16u);
}

// A wrong password, no credentials at all, and a POST all answer 401.
TEST_F(SettingsApiTest, EveryRouteNeedsTheLogin) {
    EXPECT_NE(Get("/settings.json", "admin:wrong").statusLine.find("401"), std::string::npos);
    EXPECT_NE(Get("/settings_schema.json", "").statusLine.find("401"), std::string::npos);
    const std::string body = Stringify(CurrentChange());
    const HttpAnswer refused = Post("/settings_apply.json", body, kOwnPage, "admin:wrong");
    EXPECT_NE(refused.statusLine.find("401"), std::string::npos);
}

TEST_F(SettingsApiTest, ApplyRenamesAChannelAndMovesAZoneEverywhere) {
    Document change = CurrentChange();
    SetString(change, "/settings/CFG_AI/AI/0/NAME", "Boiler");
    // One alarm zone spanning -1e9 to 1e9, so the channel always reports it, whatever it reads.
    Set(change, "/settings/CFG_AI/AI/0/ALARM/NUM", rapidjson::Value(1));
    SetString(change, "/settings/CFG_AI/AI/0/ALARM/ZONE/0/NAME", "Everything");
    Set(change, "/settings/CFG_AI/AI/0/ALARM/ZONE/0/DELAY", rapidjson::Value(0));
    Set(change, "/settings/CFG_AI/AI/0/ALARM/ZONE/0/LEVEL/L", rapidjson::Value(-1e9));
    Set(change, "/settings/CFG_AI/AI/0/ALARM/ZONE/0/LEVEL/U", rapidjson::Value(1e9));
    const std::string before = Check();

    const HttpAnswer answer = Post("/settings_apply.json", Stringify(change));
    ASSERT_NE(answer.statusLine.find("200"), std::string::npos) << answer.body;
    const Document result = Parse(answer.body);
    ASSERT_TRUE(result["ok"].GetBool()) << answer.body;
    // A successful apply issues a new token, and it matches what a fresh read reports.
    EXPECT_NE(result["check"].GetString(), before);
    EXPECT_EQ(result["check"].GetString(), Check());

    // The change is saved to the configuration file, not only held in memory.
    const std::string xml = test::ReadText(DataPath(kConfigFileName));
    EXPECT_NE(xml.find("<NAME>Boiler</NAME>"), std::string::npos);
    EXPECT_NE(xml.find("<NAME>Everything</NAME>"), std::string::npos);
    EXPECT_STREQ(config_.Current()->CFG_AI[0].NAME, "Boiler");
    EXPECT_DOUBLE_EQ(config_.Current()->ALARM.AI[0].ZONE[0].L, -1e9);
    // The record thread takes the new record with its next sample.
    EXPECT_TRUE(WaitFor([&] {
        const Document view = Parse(Get("/over_view.json").body);
        const rapidjson::Value& ai = view["AI"][0];
        return std::string(ai["Name"].GetString()) == "Boiler" &&
               std::string(ai["Zone"].GetString()) == "Everything";
    }));
    const std::string log = LogText();
    EXPECT_NE(log.find("Web settings from 127.0.0.1: CFG_AI.AI.0.NAME = \"Boiler\""),
              std::string::npos)
        << log;
    // Numbers are logged in exponent form, so -1e9 appears as -1e+09.
    EXPECT_NE(log.find("CFG_AI.AI.0.ALARM.ZONE.0.LEVEL.L = -1e+09"), std::string::npos);
}

TEST_F(SettingsApiTest, NewPasswordIsLoggedWithoutItsValueAndAppliesAtOnce) {
    Document change = CurrentChange();
    SetString(change, "/settings/CFG_WEB/PASSWORD", "Other_7");
    SetString(change, "/settings/CFG_WEB/LOGIN", "keeper");
    const HttpAnswer answer = Post("/settings_apply.json", Stringify(change));
    ASSERT_TRUE(Parse(answer.body)["ok"].GetBool()) << answer.body;
    // The old login is refused at once. No restart is needed before the new password applies.
    EXPECT_NE(Get("/settings.json").statusLine.find("401"), std::string::npos);
    EXPECT_NE(Get("/settings.json", "keeper:Other_7").statusLine.find("200"), std::string::npos);
    const std::string log = LogText();
    EXPECT_NE(log.find("Web settings from 127.0.0.1: password changed"), std::string::npos);
    EXPECT_NE(log.find("CFG_WEB.LOGIN = \"keeper\""), std::string::npos);
    EXPECT_EQ(log.find("Other_7"), std::string::npos);
    EXPECT_EQ(log.find(kSecret), std::string::npos);
}

// The read never sends the password, so an unchanged body carries an empty one. Applying it must
// keep kSecret and must not log a change.
TEST_F(SettingsApiTest, EmptyPasswordKeepsTheCurrentOne) {
    Document change = CurrentChange();
    SetString(change, "/settings/CFG_AI/AI/1/NAME", "Flow");
    ASSERT_TRUE(Parse(Post("/settings_apply.json", Stringify(change)).body)["ok"].GetBool());
    EXPECT_STREQ(config_.Current()->CFG_WEB.PASSWORD, kSecret);
    EXPECT_EQ(LogText().find("password changed"), std::string::npos);
}

TEST_F(SettingsApiTest, PortChangeMovesTheServer) {
    const int32_t newPort = FreeLoopbackPort();
    Document change = CurrentChange();
    Set(change, "/settings/CFG_WEB/PORT", rapidjson::Value(newPort));
    const HttpAnswer answer = Post("/settings_apply.json", Stringify(change));
    ASSERT_TRUE(Parse(answer.body)["ok"].GetBool()) << answer.body;
    // The engine moves its server to the new port. The old port stops accepting connections.
    ASSERT_TRUE(WaitFor([&] { return engine_->WebPort() == newPort; }));
    EXPECT_NE(Get("/settings.json", "admin:Secret_42", newPort).statusLine.find("200"),
              std::string::npos);
    EXPECT_FALSE(AcceptsOnLoopback(port_));
}

// A port the web server could not listen on is refused before it is saved, in the dialog's
// words, and the server stays where it listens.
TEST_F(SettingsApiTest, UnusablePortIsRefusedAndTheServerStays) {
    // Something else listens on this one.
    CRamfile otherRoutes;
    // A second server in this process listens on all addresses at another free port, which makes
    // that port taken.
    CConfigBase otherConfig;
    RecorderSettings other = *otherConfig.Current();
    other.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
    ASSERT_TRUE(otherConfig.Save(other));
    CWeb taken(otherRoutes, otherConfig, WebOptions{"", "0.0.0.0"});
    taken.Start();
    ASSERT_TRUE(WaitFor([&] { return taken.BoundPort() != 0; }));
    struct Case {
        int32_t port;
        UiLanguage language;
        const char* message;
    };
    std::vector<Case> cases = {
        {0, UiLanguage::English, "Setting error: Port"},
        {0, UiLanguage::Japanese, "範囲外：Port"},
        {taken.BoundPort(), UiLanguage::English, "Port already in use: Port"},
        {taken.BoundPort(), UiLanguage::Japanese, "使用中のポート：Port"},
    };
    // A low port is only refused for lack of permission when the test does not run as root.
    if (geteuid() != 0)
        cases.push_back({1, UiLanguage::English, "No permission to use this port: Port"});
    // An unchanged token after every case proves that neither route saved anything.
    const std::string check = Check();
    for (const Case& c : cases) {
        SetUserLanguage(c.language);
        Document change = CurrentChange();
        Set(change, "/settings/CFG_WEB/PORT", rapidjson::Value(c.port));
        // The check route and the apply route must refuse with the same field and message.
        for (const char* route : {"/settings_check.json", "/settings_apply.json"}) {
            const HttpAnswer answer = Post(route, Stringify(change));
            const Document result = Parse(answer.body);
            EXPECT_FALSE(result["ok"].GetBool()) << c.port << " " << route;
            ASSERT_TRUE(result.HasMember("field")) << c.port << " " << route;
            EXPECT_STREQ(result["field"].GetString(), "CFG_WEB.PORT") << c.port << " " << route;
            EXPECT_STREQ(result["message"].GetString(), c.message) << c.port << " " << route;
        }
    }
    EXPECT_EQ(Check(), check);
    // The server keeps the port it listens on after every refusal.
    EXPECT_EQ(engine_->WebPort(), port_);
    EXPECT_TRUE(AcceptsOnLoopback(port_));
    taken.Stop();
}

// The second apply still carries the token read before the first apply, so it gets 409 and the
// name stays "First".
TEST_F(SettingsApiTest, StaleCheckIsAConflictAndChangesNothing) {
    Document change = CurrentChange();
    SetString(change, "/settings/CFG_AI/AI/0/NAME", "First");
    ASSERT_TRUE(Parse(Post("/settings_apply.json", Stringify(change)).body)["ok"].GetBool());
    SetString(change, "/settings/CFG_AI/AI/0/NAME", "Second");
    const HttpAnswer stale = Post("/settings_apply.json", Stringify(change));
    EXPECT_NE(stale.statusLine.find("409"), std::string::npos) << stale.statusLine;
    EXPECT_FALSE(Parse(stale.body)["ok"].GetBool());
    EXPECT_STREQ(config_.Current()->CFG_AI[0].NAME, "First");
}

// Both bodies carry the same token. The latch releases the two threads together, so the answers
// race, and exactly one 200 and one 409 are expected.
TEST_F(SettingsApiTest, OfTwoAppliesFromTheSameReadingExactlyOneWins) {
    constexpr int kAppliers = 2;
    Document change = CurrentChange();
    std::vector<std::string> bodies;
    for (int i = 0; i < kAppliers; ++i) {
        SetString(change, "/settings/CFG_AI/AI/0/NAME", ("Writer" + std::to_string(i)).c_str());
        bodies.push_back(Stringify(change));
    }
    std::vector<HttpAnswer> answers(kAppliers);
    std::latch start(kAppliers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAppliers; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[i] = Post("/settings_apply.json", bodies[i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int wins = 0;
    int conflicts = 0;
    for (const HttpAnswer& answer : answers) {
        wins += answer.statusLine.find("200") != std::string::npos;
        conflicts += answer.statusLine.find("409") != std::string::npos;
    }
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(conflicts, 1);
}

// Every POST route answers 403 with ok false, including the device, language and recording routes.
// The last case shows that the referer's host must match as a whole, not as a prefix.
TEST_F(SettingsApiTest, CrossSitePostsAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::string headers;
    };
    const std::string host = "127.0.0.1:" + std::to_string(port_);
    const std::vector<Case> cases = {
        {"no custom header", ""},
        {"header with another value", "X-Vantrel-Request: yes\r\n"},
        {"foreign origin", std::string(kOwnPage) + "Origin: http://evil.example\r\n"},
        {"origin on another port", std::string(kOwnPage) + "Origin: http://127.0.0.1:1\r\n"},
        {"foreign referer", std::string(kOwnPage) + "Referer: http://evil.example/x\r\n"},
        {"host as a prefix of the referer's",
         std::string(kOwnPage) + "Referer: http://" + host + ".evil.example/\r\n"},
    };
    Document change = CurrentChange();
    SetString(change, "/settings/CFG_AI/AI/0/NAME", "Hijacked");
    const std::string body = Stringify(change);
    const std::string check = Check();
    for (const Case& c : cases) {
        for (const char* route :
             {"/settings_apply.json", "/settings_check.json", "/device_adjust.json",
              "/device_wlan.json", "/settings_language.json", "/trend_status.json?rec=stop"}) {
            const HttpAnswer answer = Post(route, body, c.headers);
            EXPECT_NE(answer.statusLine.find("403"), std::string::npos) << c.name << " " << route;
            EXPECT_FALSE(Parse(answer.body)["ok"].GetBool()) << c.name;
        }
    }
    // Nothing any refused case sent changed the settings.
    EXPECT_EQ(Check(), check);
    // The same body from the recorder's own page goes through.
    const std::string own = std::string(kOwnPage) + "Origin: http://" + host + "\r\n";
    // The same body with the matching Origin goes through, which also shows the token was still
    // current.
    EXPECT_TRUE(Parse(Post("/settings_apply.json", body, own).body)["ok"].GetBool());
}

TEST_F(SettingsApiTest, MalformedBodiesAreBadRequestsAndChangeNothing) {
    const std::string check = Check();
    // Carries the current token, so in most cases only the settings part is malformed.
    const std::string prefix = R"({"check":")" + check + R"(","settings":)";
    struct Case {
        const char* name;
        std::string body;
        const char* field;  // expected in the answer; empty: none
    };
    // Each case answers 400 on both routes. Where a field is given, the answer names the path of
    // the first bad member, for example CFG_DO.DO.0.X for an unknown key in the first entry.
    const std::vector<Case> cases = {
        {"not JSON", "{\"check\":", ""},
        {"not an object", "[1,2]", ""},
        {"no check", R"({"settings":{}})", "check"},
        {"check not hex", R"({"check":"zzzzzzzz","settings":{}})", "check"},
        {"unknown top key", prefix + R"({},"extra":1})", "extra"},
        {"unknown section", prefix + R"({"CFG_NOPE":{}}})", "CFG_NOPE"},
        {"unknown field", prefix + R"({"CFG_WEB":{"COLOUR":1}}})", "CFG_WEB.COLOUR"},
        {"unknown field in an entry", prefix + R"({"CFG_DO":{"DO":[{"NAME":"a","X":1},{}]}}})",
         "CFG_DO.DO.0.X"},
        {"wrong type", prefix + R"({"CFG_WEB":{"PORT":"80"}}})", "CFG_WEB.PORT"},
        {"fraction for a whole number", prefix + R"({"CFG_WEB":{"PORT":80.5}}})", "CFG_WEB.PORT"},
        {"number beyond its field", prefix + R"({"CFG_COM":{"COM_PORT":70000}}})",
         "CFG_COM.COM_PORT"},
        {"enum without a name", prefix + R"({"CFG_TYPE":{"COMM":3}}})", "CFG_TYPE.COMM"},
        {"text too long",
         prefix + R"({"CFG_DO":{"DO":[{"NAME":")" + std::string(49, 'x') + R"("},{}]}}})",
         "CFG_DO.DO.0.NAME"},
        {"control character", prefix + R"({"CFG_WEB":{"LOGIN":"a\u0000b"}}})", "CFG_WEB.LOGIN"},
        {"lone surrogate", prefix + R"({"CFG_WEB":{"LOGIN":"\ud800"}}})", ""},
        {"bad UTF-8", prefix + "{\"CFG_WEB\":{\"LOGIN\":\"\xC3\x28\"}}}", ""},
        {"short list", prefix + R"({"CFG_DO":{"DO":[{}]}}})", "CFG_DO.DO"},
        {"deep nesting", prefix + std::string(100000, '[') + "}", ""},
    };
    for (const Case& c : cases) {
        for (const char* route : {"/settings_apply.json", "/settings_check.json"}) {
            const HttpAnswer answer = Post(route, c.body);
            EXPECT_NE(answer.statusLine.find("400"), std::string::npos) << c.name << " " << route;
            const Document result = Parse(answer.body);
            ASSERT_TRUE(result.IsObject()) << c.name << ": " << answer.statusLine << answer.body;
            EXPECT_FALSE(result["ok"].GetBool()) << c.name;
            if (*c.field != 0) {
                ASSERT_TRUE(result.HasMember("field")) << c.name << ": " << answer.body;
                EXPECT_STREQ(result["field"].GetString(), c.field) << c.name;
            }
        }
    }
    // No malformed body changed the settings.
    EXPECT_EQ(Check(), check);
}

// A value the dialog refuses answers 200 with ok false, the field's path, and the message in the
// recorder's language, not in the browser's.
TEST_F(SettingsApiTest, CheckAnswersTheDialogsMessageInTheRecordersLanguage) {
    struct Case {
        UiLanguage language;
        const char* message;
    };
    const Case cases[] = {
        {UiLanguage::Japanese, "範囲外：トリガ前サンプル数"},
        {UiLanguage::English, "Setting error: Pre trigger"},
    };
    const std::string check = Check();
    for (const Case& c : cases) {
        SetUserLanguage(c.language);
        Document change = CurrentChange();
        // The unchanged body passes the check, so only the edited PRE value of 6000 causes the
        // refusal (the schema's maximum is 5000).
        EXPECT_TRUE(Parse(Post("/settings_check.json", Stringify(change)).body)["ok"].GetBool());
        Set(change, "/settings/CFG_REC/TRIG/PRE", rapidjson::Value(6000));
        for (const char* route : {"/settings_check.json", "/settings_apply.json"}) {
            const HttpAnswer answer = Post(route, Stringify(change));
            EXPECT_NE(answer.statusLine.find("200"), std::string::npos) << route;
            const Document result = Parse(answer.body);
            EXPECT_FALSE(result["ok"].GetBool()) << route;
            EXPECT_STREQ(result["field"].GetString(), "CFG_REC.TRIG.PRE") << route;
            EXPECT_STREQ(result["message"].GetString(), c.message) << route;
        }
    }
    EXPECT_EQ(Check(), check);
}

// MODE 1, SPEED 2 and TRANS 2 ask for time division of 10 m at 1 s. The stored interval is
// FileSpan::Hour1 instead, read back as TRANS 4.
TEST_F(SettingsApiTest, TimeDivisionStoresAnIntervalTheStoringRateAllows) {
    Document change = CurrentChange();
    Set(change, "/settings/CFG_REC/NORMAL/MODE", rapidjson::Value(1));   // Time
    Set(change, "/settings/CFG_REC/SPEED", rapidjson::Value(2));         // 1s
    Set(change, "/settings/CFG_REC/NORMAL/TRANS", rapidjson::Value(2));  // 10m
    for (const char* route : {"/settings_check.json", "/settings_apply.json"})
        EXPECT_TRUE(Parse(Post(route, Stringify(change)).body)["ok"].GetBool()) << route;
    EXPECT_EQ(config_.Current()->CFG_REC.TRANS, FileSpan::Hour1);
    const Document stored = Parse(Get("/settings.json").body);
    EXPECT_EQ(stored["settings"]["CFG_REC"]["NORMAL"]["TRANS"].GetInt(), 4);
}

TEST_F(SettingsApiTest, LanguageIsSwitchedAtOnceAndKeptInTheProfile) {
    const std::string profile = ProfilePath();
    // Other profile keys and sections that the language switch must leave in place.
    const std::string others = "[Settings]\nWriteEnable257=0x1234\nLang=ja\n[Window]\nx=1\n";
    std::filesystem::create_directories(std::filesystem::path(profile).parent_path());
    test::WriteText(profile, others);
    const std::string own(kOwnPage);
    struct Case {
        const char* what;
        std::string headers;
        const char* body;
        const char* status;
        const char* field;  // named by a refusal; empty: none
        UiLanguage after;
    };
    const Case cases[] = {
        {"English", own, R"({"language":"en"})", "200", "", UiLanguage::English},
        {"without the header", "", R"({"language":"ja"})", "403", "", UiLanguage::English},
        {"an unknown code", own, R"({"language":"fr"})", "400", "language", UiLanguage::English},
        {"codes are exact", own, R"({"language":"JA"})", "400", "language", UiLanguage::English},
        {"not a text", own, R"({"language":1})", "400", "language", UiLanguage::English},
        {"another member", own, R"({"language":"ja","x":1})", "400", "", UiLanguage::English},
        {"not JSON", own, "ja", "400", "", UiLanguage::English},
        {"Japanese again", own, R"({"language":"ja"})", "200", "", UiLanguage::Japanese},
    };
    // After each case the language is checked three ways: in memory, in /settings.json, and in the
    // profile file. A refused case keeps the previous one.
    for (const Case& c : cases) {
        const HttpAnswer answer = Post("/settings_language.json", c.body, c.headers);
        EXPECT_EQ(answer.statusLine.substr(9, 3), c.status) << c.what;
        const Document result = Parse(answer.body);
        EXPECT_EQ(result["ok"].GetBool(), std::string_view(c.status) == "200") << c.what;
        if (*c.field != 0) {
            ASSERT_TRUE(result.HasMember("field")) << c.what << ": " << answer.body;
            EXPECT_STREQ(result["field"].GetString(), c.field) << c.what;
        }
        // The language code as the API and the profile write it, "en" or "ja".
        const std::string code(to_string(c.after));
        EXPECT_EQ(UserLanguage(), c.after) << c.what;
        EXPECT_EQ(Parse(Get("/settings.json").body)["language"].GetString(), code) << c.what;
        EXPECT_EQ(ReadProfileLanguage(profile), code) << c.what;
    }
    // The cases end on ja, which the profile held at the start, so the whole file must read back
    // unchanged.
    EXPECT_EQ(test::ReadText(profile), others) << "the rest of the profile is kept";
    const std::string log = LogText();
    EXPECT_NE(log.find("Web settings from 127.0.0.1: language = \"en\"\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Web settings from 127.0.0.1: language = \"ja\"\n"), std::string::npos);
}

// The engine's own unit offers neither dialog, and an adjustment is refused with a 200 status, ok
// false and ERROR.
TEST_F(SettingsApiTest, DemoUnitRefusesTheDeviceSetupAsTheDialogsDo) {
    const Document device = Parse(Get("/device.json").body);
    EXPECT_FALSE(device["ADJUSTMENT"]["offered"].GetBool());
    EXPECT_FALSE(device["WIRELESS_LAN"]["offered"].GetBool());
    const HttpAnswer answer =
        Post("/device_adjust.json", R"({"ADJUSTMENT":{"CHANNEL":0,"OFFSET":1,"GAIN":1}})");
    EXPECT_NE(answer.statusLine.find("200"), std::string::npos);
    const Document result = Parse(answer.body);
    EXPECT_FALSE(result["ok"].GetBool());
    EXPECT_STREQ(result["message"].GetString(), "ERROR");
}

// This route answers a missing header or a foreign origin with 400 rather than 403, and the
// own-page header alone lets an empty body through.
TEST_F(SettingsApiTest, CommentsComeOnlyFromTheRecordersOwnPages) {
    const char* route = "/comment.txt?file=Buffer&id=0&color=0";
    EXPECT_NE(Post(route, "", "").statusLine.find("400"), std::string::npos);
    const std::string foreign = std::string(kOwnPage) + "Origin: http://evil.example\r\n";
    EXPECT_NE(Post(route, "", foreign).statusLine.find("400"), std::string::npos);
    EXPECT_NE(Post(route, "").statusLine.find("200"), std::string::npos);
}

// The form's schema gives each field's type, limits, range text, enum names, byte size and
// default. "*" stands for any entry index.
TEST_F(SettingsApiTest, SchemaDescribesFieldsForTheForm) {
    const Document schema = Parse(Get("/settings_schema.json").body);
    const rapidjson::Value& fields = schema["fields"];
    const rapidjson::Value& pre = fields["CFG_REC.TRIG.PRE"];
    EXPECT_STREQ(pre["type"].GetString(), "int");
    EXPECT_EQ(pre["max"].GetInt(), 5000);
    EXPECT_STREQ(pre["range"].GetString(), "(0-5000)");
    EXPECT_STREQ(fields["CFG_AI.AI.*.TYPE"]["names"][1].GetString(), "Int");
    EXPECT_EQ(fields["CFG_AI.AI.*.NAME"]["maxBytes"].GetInt(), 48);
    EXPECT_STREQ(fields["CFG_WEB.PASSWORD"]["default"].GetString(), "");
    EXPECT_TRUE(schema["comPorts"].IsArray());
}

}  // namespace
}  // namespace vantrel
