/*
 * Drives the trend web endpoints end to end over loopback. Each fixture saves a login into the
 * configuration, registers the trend, alarm-acknowledgement and OI-use routes on one CRamfile
 * against the same trend, and starts a CWeb on a port it picks itself, so every request passes
 * through authorization, routing and optional gzip. Record steps a TrendDriver to fill the buffer
 * the handlers read. Fetch, Body, Send, PostComment and PostAck build the requests and pick the
 * status out of the answer, and the tests compare the JSON, CSV and files on disk that result. Two
 * standalone tests call TrendJson and CommentTxt directly to check 32-bit codes and ids and an
 * answer buffer that is too small.
 */
#include "api/trend_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/alarm_ack_api.h"
#include "api/oi_use_api.h"
#include "config/config_base.h"
#include "http_client.h"
#include "trd_fixture.h"
#include "trend/trd_csv.h"
#include "trend_test_support.h"
#include "web/ramfile.h"
#include "web/web.h"

namespace vantrel::test {
namespace {

// SetUp saves this login and password into the web settings, and kCredentials joins them as
// user:password for Basic authorization, so a change to either one must be made in kCredentials
// too.
constexpr const char* kLogin = "trend";
constexpr const char* kPassword = "pens";
constexpr const char* kCredentials = "trend:pens";

// A trend worker with three recorded blocks behind a real web server on loopback.
class TrendApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Edits a copy of the current settings and saves it before the server is created from
        // config_, so the server starts with this login and port.
        RecorderSettings edited = *config_.Current();
        std::snprintf(edited.CFG_WEB.LOGIN, sizeof edited.CFG_WEB.LOGIN, "%s", kLogin);
        std::snprintf(edited.CFG_WEB.PASSWORD, sizeof edited.CFG_WEB.PASSWORD, "%s", kPassword);
        // Port 0 leaves the choice of port to the server; BoundPort reports 0 until it is bound.
        edited.CFG_WEB.PORT = 0;
        ASSERT_TRUE(config_.Save(edited));
        // WebOptions takes this folder as its first value, so it is created before the server is
        // built.
        std::filesystem::create_directories(folder_.Path() + "html");
        // All three APIs share routes_ and driver_.trend, so acknowledgements and comments land in
        // the same trend that trend.json reads.
        RegisterTrendApi(routes_, driver_.trend);
        RegisterAlarmAckApi(routes_, driver_.trend);
        RegisterOiUseApi(routes_, driver_.trend);
        WebOptions options{folder_.Path() + "html", "127.0.0.1"};
        options.allowedHosts = {"recorder"};  // the name the requests below give as Host
        web_ = std::make_unique<CWeb>(routes_, config_, std::move(options));
        web_->Start();
        // Waits at most 500 × 10 ms = 5 s for the bind before the assertion below fails the test.
        for (int i = 0; i < 500 && web_->BoundPort() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(web_->BoundPort(), 0);
    }
    void TearDown() override { web_.reset(); }

    // Starts recording, runs ten warm-up steps, then makes one step per block; the tests below
    // find one block per step, with event b in block b.
    void Record(int blocks) {
        CRecordTrend::View(driver_.trend).SetRecMode(RecordingMode::Start);
        driver_.Run(10);
        for (int b = 0; b < blocks; ++b) {
            // Colour 0xFF0000 comes back as #ff0000, and the answers show this event as type AI,
            // ch_no 1, named AI2.
            driver_.record.events = {{"event " + std::to_string(b), 0xFF0000, kEventAiZone, 1}};
            driver_.Step();
        }
        // Cleared so that steps made after Record add no further events.
        driver_.record.events.clear();
    }
    // Block ids come from the driver rather than being fixed, so tests read them by buffer index,
    // with 0 as the oldest.
    uint32_t IdAt(size_t index) {
        return CRecordTrend::View(driver_.trend).Buffer().Block(index).id;
    }
    // Opens a new connection for each request; EXPECT rather than ASSERT lets a failed send still
    // return whatever Read gets.
    HttpAnswer Fetch(const std::string& path) {
        HttpClient client(web_->BoundPort());
        EXPECT_TRUE(client.Send(Get(path, kCredentials)));
        return client.Read();
    }
    // A request refused for its parameters is answered 400, with nothing of any file.
    bool Refused(const std::string& path) {
        // The status line reads like "HTTP/1.1 400 Bad Request", whose characters 9 to 11 are the
        // code, so at least 12 characters are needed before taking them.
        const HttpAnswer answer = Fetch(path);
        return answer.received && answer.statusLine.size() >= 12 &&
               answer.statusLine.substr(9, 3) == "400";
    }
    // Fails the test unless the answer is 200, and returns the body after gunzipping it if the
    // server sent it gzip-encoded.
    std::string Body(const std::string& path) {
        const HttpAnswer answer = Fetch(path);
        EXPECT_EQ(answer.statusLine.substr(9, 3), "200") << path;
        const auto encoding = answer.headers.find("Content-Encoding");
        return encoding != answer.headers.end() && encoding->second == "gzip" ? Gunzip(answer.body)
                                                                              : answer.body;
    }
    // A request with the given extra header lines and body.
    HttpAnswer Send(const std::string& method, const std::string& target,
                    const std::string& headers, const std::string& body) {
        // Host is "recorder" to match allowedHosts. Each extra header line must end in \r\n
        // because it is spliced in just before Content-Length.
        HttpClient client(web_->BoundPort());
        EXPECT_TRUE(client.Send(method + " " + target + " HTTP/1.1\r\nHost: recorder\r\n" +
                                "Authorization: Basic " + Base64(kCredentials) + "\r\n" + headers +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body));
        return client.Read();
    }

    // POSTs a comment from this server's page; the answer's status.
    std::string PostComment(const std::string& query, const std::string& body) {
        // Adds the X-Vantrel-Request header that the recording test shows a POST needs; without
        // it, trend_status.json answers 403.
        return Send("POST", "/comment.txt?" + query, "X-Vantrel-Request: 1\r\n", body)
            .statusLine.substr(9, 3);
    }

    // Zones the alarm panel can show: AI1 has three in use (LOW, an unnamed one, HIGH) and a
    // named fourth that is not; OI2 has LOW; AI2 none in use, with a named zone.
    void UseZones() {
        // Indices count from zero, so AI[0] is AI1 and OI[1] is OI2. NUM is the number of zones in
        // use, which puts the named zone 3 of AI1 beyond it and leaves AI2 with none, though its
        // zone 2 is named.
        RecorderSettings settings = driver_.settings;
        settings.ALARM.AI[0].NUM = 3;
        for (const auto& [z, name] : {std::pair{0, "LOW"}, {1, ""}, {2, "HIGH"}, {3, "SPARE"}}) {
            std::snprintf(settings.ALARM.AI[0].ZONE[z].NAME,
                          sizeof settings.ALARM.AI[0].ZONE[z].NAME, "%s", name);
        }
        settings.ALARM.OI[1].NUM = 1;
        std::snprintf(settings.ALARM.OI[1].ZONE[0].NAME, sizeof settings.ALARM.OI[1].ZONE[0].NAME,
                      "LOW");
        std::snprintf(settings.ALARM.AI[1].ZONE[2].NAME, sizeof settings.ALARM.AI[1].ZONE[2].NAME,
                      "HIGH");
        driver_.Publish(settings);
    }

    // POSTs an acknowledgement with the given extra header lines; the answer's status.
    std::string PostAck(const std::string& headers, const std::string& body) {
        // Adds no headers of its own, so each case sets its own Origin, Referer and
        // X-Requested-With.
        return Send("POST", "/alarm_ack.txt", headers, body).statusLine.substr(9, 3);
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    ScratchDataFolder folder_;
    CConfigBase config_;
    CRamfile routes_;
    // The driver's clock starts at 2024-05-01 00:00:00, which is why block times in the answers
    // start at [2024,5,1,0,0,1,...].
    TrendDriver driver_{MsOf(2024, 5, 1, 0, 0, 0)};
    std::unique_ptr<CWeb> web_;
};

TEST_F(TrendApiTest, TrendJsonFullAndIncremental) {
    Record(3);
    // Code echoes the settings' layout check value; without a code in the request, continueCode is
    // -1.
    const std::string code = std::to_string(driver_.settings.check.checkTrend);
    std::string full = Body("/trend.json");
    EXPECT_EQ(full.rfind("{\"Code\":" + code +
                             ",\"TotalLength\":3,\"Length\":3,\"continueCode\":-1,"
                             "\"Monitor\":{\"Time\":[2024,5,1,0,0,1,200],\"Pen\":[{\"BarColor\":"
                             "\"#ff0000\",",
                         0),
              0u)
        << full;
    for (int p = 0; p < 3; ++p) {
        EXPECT_NE(full.find("\"message\":\"event " + std::to_string(p) + "\""), std::string::npos);
        EXPECT_NE(full.find("\"color\":\"#ff0000\",\"pos\":" + std::to_string(p) + ","),
                  std::string::npos);
    }
    EXPECT_NE(
        full.find("{\"Id\":" + std::to_string(IdAt(0)) + ",\"Time\":[2024,5,1,0,0,1,0],\"Real\":["),
        std::string::npos)
        << full;
    EXPECT_NE(full.find("\"type\":\"AI\",\"ch_no\":1,\"ch_name\":\"AI2\",\"ch_comment\":\"AI2\""),
              std::string::npos);
    // With no comments, the answer ends in an empty Comment array: the 13 characters "Comment":[]}
    // (quotes included).
    EXPECT_EQ(full.substr(full.size() - 13), "\"Comment\":[]}");

    // The colour 0x00ff00 is listed as #00ff00; a comment without a colour is listed as #000000,
    // as the next test shows.
    EXPECT_EQ(PostComment("file=Buffer&color=0x00ff00&id=" + std::to_string(IdAt(1)), "check"),
              "200");
    // The newest id leaves nothing newer, so Length is 0 and no Trend array is sent. TotalLength
    // stays 3, and the comment on block 1 is still listed with pos 1.
    const std::string newest = Body("/trend.json?code=7&id=" + std::to_string(IdAt(2)));
    EXPECT_NE(newest.find("\"TotalLength\":3,\"Length\":0,\"continueCode\":7,"), std::string::npos)
        << newest;
    EXPECT_EQ(newest.find("\"Trend\""), std::string::npos);
    EXPECT_NE(newest.find("\"Comment\":[{\"color\":\"#00ff00\",\"pos\":1,\"message\":\"check\"}]"),
              std::string::npos)
        << newest;

    // After the oldest id come blocks 1 and 2. The event of block 2 gets pos 1, because positions
    // count within this answer, not within the buffer.
    const std::string after = Body("/trend.json?code=7&id=" + std::to_string(IdAt(0)));
    EXPECT_NE(after.find("\"Length\":2,\"continueCode\":7,"), std::string::npos);
    EXPECT_NE(after.find("\"Trend\":[{\"Id\":" + std::to_string(IdAt(1))), std::string::npos);
    EXPECT_NE(after.find("\"message\":\"event 2\"}]}]"), std::string::npos)
        << "positions count within the answer" << after;
    EXPECT_NE(after.find("\"pos\":1,\"message\":\"event 2\""), std::string::npos) << after;

    // An id just older than the oldest block is no longer in the buffer, so the whole buffer is
    // sent again with continueCode -1.
    const std::string gone = Body("/trend.json?code=7&id=" + std::to_string(IdAt(0) - 1));
    EXPECT_NE(gone.find("\"Length\":3,\"continueCode\":-1,"), std::string::npos);
    // A code without an id also sends all 3 blocks, but continueCode echoes 9.
    const std::string codeOnly = Body("/trend.json?code=9");
    EXPECT_NE(codeOnly.find("\"Length\":3,\"continueCode\":9,"), std::string::npos);
}

TEST_F(TrendApiTest, CommentsToTheBufferAndTheirLimits) {
    Record(2);
    // The limit is 96 bytes: 97 is refused and 96 is accepted.
    EXPECT_EQ(PostComment("file=Buffer&id=" + std::to_string(IdAt(0)), std::string(97, 'x')),
              "400");
    EXPECT_EQ(PostComment("file=Buffer&id=" + std::to_string(IdAt(0)), std::string(96, 'x')),
              "200");
    // An empty comment is accepted with 200, yet the check below finds the 96-byte comment as the
    // only entry in the list.
    EXPECT_EQ(PostComment("file=Buffer&id=" + std::to_string(IdAt(0)), ""), "200");
    // An id that no block in the buffer has is refused.
    EXPECT_EQ(PostComment("file=Buffer&id=99999999", "lost"), "400");
    const std::string body = Body("/trend.json");
    EXPECT_NE(body.find("\"Comment\":[{\"color\":\"#000000\",\"pos\":0,\"message\":\"" +
                        std::string(96, 'x') + "\"}]"),
              std::string::npos);
}

TEST_F(TrendApiTest, StatusReadsTheRecordingState) {
    Record(1);
    // Time has eight fields here, one more than the seven of block times.
    EXPECT_EQ(Body("/trend_status.json"),
              "{\"Rec\":\"start\",\"Trig\":\"pre\",\"Error\":\"OFF\","
              "\"Time\":[2024,5,1,0,0,1,0,0]}");
    // Marking entry 3 of the sample as not fresh and making one step turns Error to ON.
    driver_.sample.fresh[3] = 0;
    driver_.Step();
    EXPECT_NE(Body("/trend_status.json").find("\"Error\":\"ON\""), std::string::npos);
}

TEST_F(TrendApiTest, RecordingChangesOnlyByPostFromThisServersPages) {
    Record(1);
    const std::string ownPage = "X-Vantrel-Request: 1\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    struct Case {
        const char* what;
        const char* method;
        const char* target;
        std::string headers;
        const char* body;
        const char* status;
        RecordingMode after;
    };
    // The cases run in order on one trend, so each expected mode after a refusal is the one left
    // by the last accepted case. When both carry rec=, the query wins over the form body (start
    // beats stop). Words are case-sensitive, and a GET never changes the mode.
    const Case cases[] = {
        {"stop in the query", "POST", "/trend_status.json?rec=stop", ownPage, "", "200",
         RecordingMode::Stop},
        {"trigger start in the form body", "POST", "/trend_status.json", ownPage + form, "rec=trig",
         "200", RecordingMode::Trig},
        {"the query before the body", "POST", "/trend_status.json?rec=start", ownPage + form,
         "rec=stop", "200", RecordingMode::Start},
        {"words are exact", "POST", "/trend_status.json", ownPage + form, "rec=Stop", "400",
         RecordingMode::Start},
        {"no rec=", "POST", "/trend_status.json", ownPage, "", "400", RecordingMode::Start},
        {"without the header", "POST", "/trend_status.json?rec=stop", form, "", "403",
         RecordingMode::Start},
        {"from another origin", "POST", "/trend_status.json?rec=stop",
         ownPage + "Origin: http://elsewhere\r\n", "", "403", RecordingMode::Start},
        {"a GET that asks for a change", "GET", "/trend_status.json?rec=stop", ownPage, "", "405",
         RecordingMode::Start},
        {"a GET with another word", "GET", "/trend_status.json?rec=bogus", "", "", "405",
         RecordingMode::Start},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = Send(c.method, c.target, c.headers, c.body);
        EXPECT_EQ(answer.statusLine.substr(9, 3), c.status) << c.what;
        EXPECT_EQ(CRecordTrend::View(driver_.trend).RecMode(), c.after) << c.what;
        // An accepted change answers with the status JSON, whose Rec already shows the new mode.
        if (std::string_view(c.status) == "200") {
            const std::string state = "{\"Rec\":\"" + std::string(to_string(c.after)) + "\",";
            EXPECT_EQ(answer.body.substr(0, state.size()), state)
                << c.what << ": the state after the change";
        }
        // A refused GET must name POST as the only allowed method.
        if (std::string_view(c.status) == "405") {
            EXPECT_EQ(answer.headers.count("Allow") ? answer.headers.at("Allow") : "", "POST")
                << c.what;
        }
    }
    // Each accepted change is logged together with the client's address.
    const std::string text = folder_.Read("Log.txt");
    EXPECT_NE(text.find("Web recording from 127.0.0.1: rec = stop\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Web recording from 127.0.0.1: rec = trig\n"), std::string::npos);
    EXPECT_NE(text.find("Web recording from 127.0.0.1: rec = start\n"), std::string::npos);
}

TEST_F(TrendApiTest, ConfigOverviewAndEvents) {
    // Before the first record, both answers are 200 with an empty body.
    EXPECT_EQ(Body("/trendconfig.json"), "") << "nothing before the first record";
    EXPECT_EQ(Body("/over_view.json"), "");
    Record(1);
    const std::string pens = Body("/trendconfig.json");
    EXPECT_NE(pens.find("\"Speed\":\"100ms\",\"PreTrigger\":1000,\"PstTrigger\":1000,\"Pen\":["
                        "{\"Type\":\"AI\",\"No\":0,\"Name\":\"AI1\",\"Comment\":\"AI1\",\"Color\":"
                        "\"#ff0000\",\"Unit\":\"%\",\"Span\":100.000,\"Zero\":0.000,\"Upper\":"
                        "100.000,\"Lower\":0.000,\"Place\":2,\"On\":\"\",\"Off\":\"\"}"),
              std::string::npos)
        << pens;
    const std::string view = Body("/over_view.json");
    // Pen colours and zones of the overview; DI1 is OFF and grey, and OI1 is 0.00 with no zone.
    EXPECT_NE(view.find("\"Color\":\"#0000ff\",\"Zone\":\"\"}"), std::string::npos) << view;
    EXPECT_NE(view.find("\"DI\":[{\"Name\":\"DI1\",\"Comment\":\"DI1\",\"String\":\"OFF\","
                        "\"Color\":\"#808080\"}"),
              std::string::npos)
        << view;
    EXPECT_NE(view.find("\"OI\":[{\"Name\":\"OI1\",\"Comment\":\"OI1\",\"Unit\":\"%\",\"Real\":"
                        "\"0.00\",\"Color\":\"#000000\",\"Zone\":\"\"}"),
              std::string::npos);
    // Only the single event from Record(1) is listed, with its block time.
    const std::string events = Body("/event.json");
    EXPECT_EQ(events,
              "{\"Event\":[{\"Time\":[2024,5,1,0,0,1,0],\"type\":\"AI\",\"ch_no\":1,\"ch_name\":"
              "\"AI2\",\"ch_comment\":\"AI2\",\"color\":\"#ff0000\",\"message\":\"event 0\"}]}");
}

TEST_F(TrendApiTest, StoredFilesAreListedReadAndCommented) {
    TrdFixture fixture;
    fixture.pens = {{0, 1, 1, "AI1", 0}};
    fixture.lines = {{0, {1}}, {1, {2}}};
    // Three copies of one two-sample file: one under the usual date folders, one named x.TRD, and
    // one at the data folder root outside TREND.
    WriteBytes(folder_, "TREND/2024/05/01/20240501000000000.TRD", fixture.Build());
    WriteBytes(folder_, "TREND/2024/05/02/x.TRD", fixture.Build());
    WriteBytes(folder_, "secret.TRD", fixture.Build());

    EXPECT_EQ(Body("/trend_dir.json"),
              "{\"basedir_count\":0,\"dir_count\":1,\"file_count\":0,\"dir\":[\"2024\"]}");
    // s2 is missing, so s3 is ignored and the listing stops at 2024, whose subfolder 05 is listed.
    EXPECT_EQ(Body("/trend_dir.json?s1=2024&s3=05"),
              "{\"basedir_count\":1,\"dir_count\":1,\"file_count\":0,\"basedir\":[\"2024\"],"
              "\"dir\":[\"05\"]}");
    EXPECT_EQ(Body("/trend_dir.json?s1=2024&s2=05&s3=01"),
              "{\"basedir_count\":3,\"dir_count\":0,\"file_count\":1,\"basedir\":[\"2024\","
              "\"05\",\"01\"],\"file\":[\"20240501000000000.TRD\"]}");
    // ".." is echoed among the levels, but nothing is listed under it.
    EXPECT_EQ(Body("/trend_dir.json?s1=..&s2=.."),
              "{\"basedir_count\":2,\"dir_count\":0,\"file_count\":0,\"basedir\":[\"..\","
              "\"..\"]}");

    const std::string file = "/trend_file.json?s1=2024&s2=05&s3=01&file=20240501000000000.TRD";
    EXPECT_NE(Body(file).find("\"sample_num\":2"), std::string::npos);
    // The extension must be upper-case .TRD.
    EXPECT_TRUE(Refused("/trend_file.json?s1=2024&s2=05&s3=01&file=x.trd"));
    // Nothing outside TREND is reached, whatever the parameters hold.
    for (const char* attempt :
         {"/trend_file.json?s1=..&file=secret.TRD", "/trend_file.json?file=../secret.TRD",
          "/trend_file.json?s1=2024/05/02&file=x.TRD", "/trend_file.json?s1=.&file=..%2F.TRD",
          "/trend_file.json?s1=&file=x.TRD", "/trend_file.json?s1=2024&s2=05&s3=02&file=..TRD/",
          "/trend_file.json?s1=2024\\..\\..&file=secret.TRD"}) {
        EXPECT_TRUE(Refused(attempt)) << attempt;
    }
    // A name that is not a timestamp is still served when it is reached through ordinary levels.
    EXPECT_NE(Body("/trend_file.json?s1=2024&s2=05&s3=02&file=x.TRD").find("\"sample_num\":2"),
              std::string::npos);

    // The root file's bytes are kept to prove that the refused comments below did not write to it.
    const auto secret = ReadBytes(folder_, "secret.TRD");
    EXPECT_EQ(PostComment("s1=..&file=secret.TRD&id=0", "evil"), "400");
    EXPECT_EQ(PostComment("file=../secret.TRD&id=0", "evil"), "400");
    EXPECT_EQ(ReadBytes(folder_, "secret.TRD"), secret);
    // The file has two samples with ids 0 and 1, so id 2 is refused.
    EXPECT_EQ(PostComment("s1=2024&s2=05&s3=01&file=20240501000000000.TRD&id=2", "late"), "400");
    // color=255 is read as 0x0000FF and stored as #0000ff.
    EXPECT_EQ(
        PostComment("s1=2024&s2=05&s3=01&file=20240501000000000.TRD&id=1&color=255", "stored"),
        "200");
    EXPECT_NE(Body(file).find("\"comment\":\"stored\",\"color\":\"#0000ff\",\"pos\":1}"),
              std::string::npos);
}

TEST_F(TrendApiTest, CommentsThatAreNotUtf8AreRefusedAndNothingIsStored) {
    TrdFixture fixture;
    fixture.pens = {{0, 1, 1, "AI1", 0}};
    fixture.lines = {{0, {1}}, {1, {2}}};
    const std::string stored = "TREND/2024/05/01/20240501000000000.TRD";
    WriteBytes(folder_, stored, fixture.Build());
    Record(2);
    const std::string toBuffer = "file=Buffer&id=" + std::to_string(IdAt(0));
    const std::string toFile = "s1=2024&s2=05&s3=01&file=20240501000000000.TRD&id=0";
    // Kept to prove that no refused comment changed the stored file.
    const auto before = ReadBytes(folder_, stored);

    const std::string refused[] = {
        "\x7f\xe9\xff",                  // bytes that begin no sequence
        std::string("\xc0\x80", 2),      // an overlong zero
        "\xe3\x81",                      // a sequence cut short
        "a\xed\xa0\x80",                 // a surrogate
        "\xf4\x90\x80\x80",              // above U+10FFFF
        std::string("ok\0\xff", 4),      // garbage behind a zero byte
        "\x81\x40\x83\x65\x83\x58\x83g"  // Shift_JIS, not UTF-8
    };
    for (const std::string& body : refused) {
        EXPECT_EQ(PostComment(toBuffer, body), "400") << testing::PrintToString(body);
        EXPECT_EQ(PostComment(toFile, body), "400") << testing::PrintToString(body);
    }
    // After all the refusals, the file is byte for byte unchanged and the buffer has no comments.
    EXPECT_EQ(ReadBytes(folder_, stored), before);
    EXPECT_NE(Body("/trend.json").find("\"Comment\":[]}"), std::string::npos);

    // Multi-byte UTF-8, including a four-byte sequence, is accepted into both the buffer and the
    // file.
    const std::string text = "温度 ✓ \xf0\x9f\x8c\xa1";
    EXPECT_EQ(PostComment(toBuffer, text), "200");
    EXPECT_EQ(PostComment(toFile, text), "200");
    EXPECT_NE(Body("/trend.json").find("\"message\":\"" + text + "\"}]}"), std::string::npos);
    EXPECT_NE(Body("/trend_file.json?s1=2024&s2=05&s3=01&file=20240501000000000.TRD")
                  .find("\"comment\":\"" + text + "\""),
              std::string::npos);
}

TEST_F(TrendApiTest, HiddenNamesAreNeitherListedNorServed) {
    TrdFixture fixture;
    fixture.pens = {{0, 1, 1, "AI1", 0}};
    fixture.lines = {{0, {1}}};
    // What an interrupted write leaves behind, and hidden folders.
    const std::string leftover = "TREND/2024/05/01/.20240501000000000.TRD.tmp-77-1";
    WriteBytes(folder_, leftover, fixture.Build());
    WriteBytes(folder_, "TREND/2024/05/01/20240501000000000.TRD", fixture.Build());
    WriteBytes(folder_, "TREND/.hidden/x.TRD", fixture.Build());
    WriteBytes(folder_, "TREND/2024/.05/x.TRD", fixture.Build());

    // The leftover temporary file in this folder is not listed.
    EXPECT_EQ(Body("/trend_dir.json?s1=2024&s2=05&s3=01"),
              "{\"basedir_count\":3,\"dir_count\":0,\"file_count\":1,\"basedir\":[\"2024\","
              "\"05\",\"01\"],\"file\":[\"20240501000000000.TRD\"]}");
    EXPECT_EQ(Body("/trend_dir.json"),
              "{\"basedir_count\":0,\"dir_count\":1,\"file_count\":0,\"dir\":[\"2024\"]}");
    // A hidden folder named directly is echoed as a level, but nothing inside it is listed.
    EXPECT_EQ(Body("/trend_dir.json?s1=.hidden"),
              "{\"basedir_count\":1,\"dir_count\":0,\"file_count\":0,\"basedir\":[\".hidden\"]}");
    EXPECT_EQ(Body("/trend_dir.json?s1=2024&s2=.05"),
              "{\"basedir_count\":2,\"dir_count\":0,\"file_count\":0,\"basedir\":[\"2024\","
              "\".05\"]}");
    for (const char* hidden :
         {"/trend_file.json?s1=2024&s2=05&s3=01&file=.20240501000000000.TRD.tmp-77-1",
          "/trend_file.json?s1=.hidden&file=x.TRD", "/trend_file.json?s1=2024&s2=.05&file=x.TRD"}) {
        EXPECT_TRUE(Refused(hidden)) << hidden;
    }
    // Its bytes must survive the refused comment that targets it.
    const auto before = ReadBytes(folder_, leftover);
    EXPECT_EQ(PostComment("s1=2024&s2=05&s3=01&file=.20240501000000000.TRD.tmp-77-1&id=0", "x"),
              "400");
    EXPECT_EQ(PostComment("s1=.hidden&file=x.TRD&id=0", "x"), "400");
    EXPECT_EQ(ReadBytes(folder_, leftover), before);
}

// The answer of trend.json for one request, called directly.
std::string TrendAnswer(CRecordTrend& trend, const std::string& request) {
    // Gives TrendJson 1 MiB; a negative length is clamped to 0, which gives an empty string.
    std::vector<char> buffer(1 << 20);
    const int32_t length =
        TrendJson(request.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()), &trend);
    return std::string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

TEST(TrendJsonCodes, CodesAndIdsUseAll32Bits) {
    ScratchDataFolder folder;
    // A layout whose code has the top bit set, and ids that wrap past 2^32 in this buffer.
    TrendDriver driver{MsOf(2024, 5, 1, 0, 0, 0), 0xFFFFFFFE};
    driver.settings.check.checkTrend = 0xC0000000;
    CRecordTrend::View(driver.trend).SetRecMode(RecordingMode::Start);
    driver.Run(13);
    ASSERT_EQ(CRecordTrend::View(driver.trend).Buffer().Size(), 3u);
    ASSERT_EQ(CRecordTrend::View(driver.trend).Buffer().Block(0).id, 0xFFFFFFFEu);
    ASSERT_EQ(CRecordTrend::View(driver.trend).Buffer().Block(2).id, 0u);

    struct Case {
        const char* query;
        const char* expected;
    };
    // 0xC0000000 is 3221225472. Ids and codes are read in decimal or hex. 99999999999 is clamped
    // to 4294967295, and -1073741824 is taken as 3221225472, since -1073741824 + 2^32 =
    // 3221225472. An id not in the buffer (2147483647) sends all three blocks with continueCode
    // -1.
    const Case cases[] = {
        {"?code=3221225472&id=4294967294",
         "\"Code\":3221225472,\"TotalLength\":3,\"Length\":2,\"continueCode\":3221225472,"},
        {"?code=0xC0000000&id=4294967295", "\"Length\":1,\"continueCode\":3221225472,"},
        {"?code=3221225472&id=0", "\"Length\":0,\"continueCode\":3221225472,"},
        {"?code=4294967295&id=0x0", "\"Length\":0,\"continueCode\":4294967295,"},
        {"?code=99999999999&id=0", "\"Length\":0,\"continueCode\":4294967295,"},
        {"?code=-1073741824&id=0", "\"Length\":0,\"continueCode\":3221225472,"},
        {"?code=3221225472&id=2147483647", "\"Length\":3,\"continueCode\":-1,"},
        {"?code=3221225472", "\"Length\":3,\"continueCode\":3221225472,"},
        {"", "\"Length\":3,\"continueCode\":-1,"},
    };
    for (const Case& c : cases) {
        const std::string answer = TrendAnswer(driver.trend, std::string("/trend.json") + c.query);
        EXPECT_NE(answer.find(c.expected), std::string::npos) << c.query << "\n" << answer;
    }

    std::string comment = "wrapped";
    // CommentTxt answers 1 when it stores a comment; id 0xFFFFFFFF is block index 1, so the
    // comment shows pos 1.
    EXPECT_EQ(CommentTxt(("/comment.txt?file=Buffer&id=" + std::to_string(0xFFFFFFFFu)).c_str(),
                         comment.data(), static_cast<int32_t>(comment.size()), &driver.trend),
              1);
    EXPECT_NE(TrendAnswer(driver.trend, "/trend.json")
                  .find("\"Comment\":[{\"color\":\"#000000\",\"pos\":1,\"message\":\"wrapped\"}]"),
              std::string::npos);
}

TEST(TrendJsonSpace, AnswerTooLargeIsEmptyAndLogged) {
    ScratchDataFolder folder;
    TrendDriver driver{MsOf(2024, 5, 1, 0, 0, 0)};
    CRecordTrend::View(driver.trend).SetRecMode(RecordingMode::Start);
    // Forty steps make an answer larger than 4000 bytes; TrendJson then answers 0 and logs the
    // overflow instead of cutting the JSON short.
    driver.Run(40);
    std::vector<char> buffer(4000);
    EXPECT_EQ(
        TrendJson("/trend.json", buffer.data(), static_cast<int32_t>(buffer.size()), &driver.trend),
        0);
    EXPECT_NE(folder.Read("Log.txt").find("Memory error (trend.json)"), std::string::npos);
}

TEST_F(TrendApiTest, AcknowledgementsComeOnlyFromThisServersPagesAndAreKept) {
    UseZones();
    Record(2);
    // The accepted form: same-host Origin plus an X-Requested-With header; a same-host Referer can
    // stand in for Origin.
    const std::string same = "Origin: http://recorder\r\nX-Requested-With: XMLHttpRequest\r\n";
    // Fields are channel, zone and "since", separated by tabs; since must be a 17-digit time or
    // empty.
    const std::string body = "AI1\tHIGH\t20240501000001000";
    struct Refusal {
        const char* what;
        std::string headers;
        std::string body;
    };
    const Refusal refusals[] = {
        {"no custom header (a cross-site form)", "Origin: http://recorder\r\n", body},
        {"another origin", "Origin: http://evil.example\r\nX-Requested-With: x\r\n", body},
        {"neither origin nor referer", "X-Requested-With: x\r\n", body},
        {"a channel without zones", same, "DI1\tON\t"},
        {"a channel past the last", same, "AI17\tHIGH\t"},
        {"channel 0", same, "AI0\tHIGH\t"},
        {"a channel number with a leading zero", same, "AI01\tHIGH\t"},
        {"a zone the channel does not have", same, "AI1\tNOPE\t"},
        {"a zone of a channel whose alarms are off", same, "AI2\tHIGH\t"},
        {"a named zone beyond those in use", same, "AI1\tSPARE\t"},
        {"a zone of another channel", same, "OI2\tHIGH\t"},
        {"no zone", same, "AI1\t\t"},
        {"a since that is not a time", same, "AI1\tHIGH\tyesterday"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(PostAck(r.headers, r.body), "400") << r.what;
    }
    EXPECT_EQ(Body("/alarm_ack.json"), "{\"Ack\":[]}");
    // After all the refusals, the acknowledgement list is empty and nothing was written to the
    // file.
    EXPECT_TRUE(ReadBytes(folder_, std::string(kAckFile)).empty());

    EXPECT_EQ(PostAck(same, body), "200");
    EXPECT_EQ(
        PostAck("Referer: http://recorder/#overview\r\nX-Requested-With: x\r\n", "OI2\tLOW\t"),
        "200");
    const std::string acks = Body("/alarm_ack.json");
    // The user comes from the Basic login and the address from the connection.
    EXPECT_NE(acks.find("\"User\":\"trend\",\"Address\":\"127.0.0.1\",\"Channel\":\"AI1\","
                        "\"Zone\":\"HIGH\",\"Since\":\"20240501000001000\"}"),
              std::string::npos)
        << acks;
    EXPECT_NE(acks.find("\"Channel\":\"OI2\",\"Zone\":\"LOW\",\"Since\":\"\"}]}"),
              std::string::npos)
        << acks;
    // Each acknowledgement is also a comment on the newest block of the trend.
    const std::string trend = Body("/trend.json");
    // With two blocks recorded, the newest block is pos 1.
    EXPECT_NE(trend.find("\"pos\":1,\"message\":\"ACK AI1 HIGH trend\"}"), std::string::npos)
        << trend;
    EXPECT_NE(trend.find("\"message\":\"ACK OI2 LOW trend\"}"), std::string::npos) << trend;
}

// The acknowledgement file is ours but lies in the open data folder: whatever a hand edit or a
// torn write leaves in it, the answer stays valid JSON and the next acknowledgement keeps the
// good lines.
TEST_F(TrendApiTest, AcknowledgementsSurviveADamagedFile) {
    // A good line has six tab-separated fields: time, user, address, channel, zone and since; the
    // quotes in the user must come back escaped in the JSON.
    const std::string kept = "20240501 000002.000\tan \"odd\" user\t10.0.0.1\tAI2\tLOW\t\n";
    // Damaged lines: an unfinished line, bytes that are not UTF-8, and a line with too many
    // fields.
    const std::string damaged = "{\"Time\":\"cut\n\xff\xfe\tx\n\t\t\t\t\t\t\textra\n";
    const std::string file = kept + damaged;
    WriteBytes(folder_, std::string(kAckFile), std::vector<uint8_t>(file.begin(), file.end()));
    UseZones();
    Record(1);
    EXPECT_EQ(Body("/alarm_ack.json"),
              "{\"Ack\":[{\"Time\":\"20240501 000002.000\",\"User\":\"an \\\"odd\\\" user\","
              "\"Address\":\"10.0.0.1\",\"Channel\":\"AI2\",\"Zone\":\"LOW\",\"Since\":\"\"}]}");

    EXPECT_EQ(PostAck("Origin: http://recorder\r\nX-Requested-With: x\r\n", "AI1\tHIGH\t"), "200");
    const std::vector<uint8_t> after = ReadBytes(folder_, std::string(kAckFile));
    const std::string text(after.begin(), after.end());
    EXPECT_TRUE(text.starts_with(kept)) << text;
    // The file keeps the good line first and ends with exactly two lines, so the damaged lines are
    // dropped when the new acknowledgement is appended.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(TrendApiTest, OiUseNamesTheComputedInputsWithAFunction) {
    EXPECT_EQ(Body("/oi_use.json"), "") << "nothing before the first record";
    RecorderSettings settings = driver_.settings;
    // OI indices count from zero, so Used gets 1 at positions 1 and 15 of its 16 entries.
    settings.CFG_OI[1].TYPE = OiType::Add;
    settings.CFG_OI[15].TYPE = OiType::Sqrt;
    driver_.Publish(settings);
    // One step is needed because the answer stays empty until the first record.
    driver_.Run(1);
    EXPECT_EQ(Body("/oi_use.json"), "{\"Used\":[0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1]}");
}

std::vector<std::string> CsvLines(const std::string& text) {
    std::vector<std::string> lines;
    // Splits on CRLF only; text after the last CRLF is dropped.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

TEST_F(TrendApiTest, StoredFileCsvFollowsTheFolderRulesOfTrendFileJson) {
    TrdFixture fixture;
    fixture.pens = {{0, 1, 1, "AI1", 0}};
    fixture.lines = {{0, {1}}, {1, {2}}};
    const std::string stored = "TREND/2024/05/01/20240501000000000.TRD";
    WriteBytes(folder_, stored, fixture.Build());
    WriteBytes(folder_, "secret.TRD", fixture.Build());
    // A copy one byte short, which must be refused.
    std::vector<uint8_t> cut = fixture.Build();
    cut.pop_back();
    WriteBytes(folder_, "TREND/2024/05/01/cut.TRD", cut);

    const HttpAnswer answer =
        Fetch("/trend_file.csv?s1=2024&s2=05&s3=01&file=20240501000000000.TRD");
    // The download name swaps .TRD for .csv.
    EXPECT_EQ(answer.headers.at("Content-Disposition"),
              "attachment; filename=\"20240501000000000.csv\"");
    EXPECT_TRUE(answer.lastChunk);
    for (CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::ShiftJis}) {
        CTrdCsv csv(encoding);
        ASSERT_EQ(csv.Open(stored, false), TrdError::None);
        std::string expected;
        char piece[4096];
        // The expected text comes straight from CTrdCsv reading the same file, first as UTF-8 and
        // then as Shift_JIS, which enc=sjis selects.
        for (int32_t n; (n = csv.Next(piece, sizeof piece)) > 0;) {
            expected.append(piece, static_cast<size_t>(n));
        }
        const std::string query = encoding == CsvEncoding::ShiftJis ? "&enc=sjis" : "";
        EXPECT_EQ(Body("/trend_file.csv?s1=2024&s2=05&s3=01&file=20240501000000000.TRD" + query),
                  expected);
    }
    for (const char* refused :
         {"/trend_file.csv?s1=2024&s2=05&s3=01&file=x.trd", "/trend_file.csv?s1=2024&s2=05&s3=01",
          "/trend_file.csv?s1=2024&s2=05&s3=01&file=cut.TRD",
          "/trend_file.csv?s1=2024&s2=05&s3=01&file=none.TRD",
          "/trend_file.csv?s1=..&file=secret.TRD", "/trend_file.csv?file=../secret.TRD",
          "/trend_file.csv?s1=2024/05/01&file=20240501000000000.TRD",
          "/trend_file.csv?s1=&file=secret.TRD",
          "/trend_file.csv?s1=2024&s2=05&s3=01&file=.20240501000000000.TRD.tmp-7-1"}) {
        EXPECT_TRUE(Refused(refused)) << refused;
    }
}

TEST_F(TrendApiTest, TrendCsvExportsTheBlocksOfTheBuffer) {
    Record(3);
    const std::vector<std::string> lines = CsvLines(Body("/trend.csv"));
    // One header line and one line per block.
    ASSERT_EQ(lines.size(), 4u);
    // The header starts with a UTF-8 byte-order mark and names each pen with its unit.
    EXPECT_EQ(lines[0].rfind("\xEF\xBB\xBFTime,AI1 [%],AI2 [%],", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(",AI16 [%],Events,Comments")) << lines[0];
    // The second block is 100 ms after the first; its line ends with its event and an empty
    // comment column.
    EXPECT_EQ(lines[2].rfind("2024-05-01T00:00:01.100,", 0), 0u) << lines[2];
    EXPECT_TRUE(lines[2].ends_with(",AI2: event 1,")) << lines[2];
}

}  // namespace
}  // namespace vantrel::test
