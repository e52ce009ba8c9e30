// The device setup routes over a scripted engine: the dialogs' flow, checks and messages.
#include "api/device_api.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "config/settings_text.h"
#include "io/lan_config.h"
#include "storage/data_folder.h"
#include "storage/user_profile.h"

namespace vantrel {
namespace {

// A connected unit serving the first `served` AI channels.
class ServedUnit : public CIo {
  public:
    // The base CIo gets the same settings the route works with, and wirelessLanCapable_ decides
    // whether the wireless LAN dialog is offered for this unit.
    ServedUnit(const RecorderSettings& settings, int32_t served, bool wirelessLan)
        : CIo(settings), served_(served) {
        wirelessLanCapable_ = wirelessLan;
    }
    // Channels 0 to served-1 count as present. With served 8, channel 7 answers true and channel 8
    // answers false, which the present array in ReadingShowsWhatTheDialogsShow shows as 1 and 0.
    bool IsUnitPresent(int32_t channel) override { return channel < served_; }

  private:
    int32_t served_;
};

// One recorded WriteAdjustment call, so a test can count what the route sent to the unit and check
// the register values.
struct AdjustmentWrite {
    int32_t channel;
    int16_t offset;
    int16_t gain;
};

// Device access driven by the test: reads return values derived from the channel or from `stored`,
// writes are recorded, and `answers` is what every call returns.
class ScriptedDevice : public CDeviceAccess {
  public:
    std::shared_ptr<CIo> Io() const override { return io; }
    bool Swapping() const override { return swapping; }
    // The outputs are filled even when `answers` is false. For channel 3 the offset is 30 and the
    // gain register holds kGainRegisterBias - 3, which the read route is expected to report as
    // GAIN -3, that is the register minus the bias.
    bool ReadAdjustment(int32_t channel, int16_t& offset, int16_t& gain) override {
        offset = static_cast<int16_t>(channel * 10);
        gain = static_cast<int16_t>(kGainRegisterBias - channel);
        return answers;
    }
    // The write is recorded before the result is known, so a failing unit still shows one
    // attempted write.
    bool WriteAdjustment(int32_t channel, int16_t offset, int16_t gain) override {
        adjustments.push_back({channel, offset, gain});
        return answers;
    }
    // Hands the route whatever bytes the test placed in `stored`, even when the call then reports
    // failure.
    bool ReadLanConfig(std::span<uint8_t, kLanConfigBytes> block) override {
        std::copy(stored.begin(), stored.end(), block.begin());
        return answers;
    }
    // Replaces the whole stored block and counts the writes, so a test can prove that a refused
    // form never reached the unit.
    bool WriteLanConfig(std::span<const uint8_t, kLanConfigBytes> block) override {
        std::copy(block.begin(), block.end(), stored.begin());
        ++lanWrites;
        return answers;
    }

    // The unit the routes see through Io(); Connect replaces it.
    std::shared_ptr<CIo> io;
    // When true the device reports a swap in progress, and the adjustment route must refuse
    // without writing.
    bool swapping = false;
    // The result of every read and write, used to simulate a unit that does not answer.
    bool answers = true;
    std::vector<AdjustmentWrite> adjustments;
    // The unit's wireless LAN block, zeroed until a test encodes a configuration into it.
    std::array<uint8_t, kLanConfigBytes> stored{};
    int lanWrites = 0;
};

// A complete, valid wireless LAN form. The other tests derive bad forms by replacing the first
// occurrence of one substring, so each replaced text must be unique in it.
constexpr const char* kWlanBody =
    R"({"WIRELESS_LAN":{"ADDRESS":"192.168.10.20","MASK":"255.255.255.0","GATEWAY":"192.168.10.1",)"
    R"("PORT":502,"MODE":1,"CHANNEL":44,"DHCP_SERVER":1,"DHCP_START":"192.168.10.100",)"
    R"("SSID":"plant_floor-2","KEY":"s3cret key!"}})";

class DeviceApiTest : public test::ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        // Defaults are filled before any Connect builds a unit on these settings.
        SetDefaults(settings_);
    }

    // A new unit on every call, so each table case starts from its own served count and wireless
    // LAN capability.
    void Connect(int32_t served, bool wirelessLan) {
        device_.io = std::make_shared<ServedUnit>(settings_, served, wirelessLan);
    }

    // Runs the adjustment route directly, without a web server, against the scripted device. The
    // PostAnswer carries the status and the JSON body.
    PostAnswer Adjust(const std::string& body) {
        PostAnswer answer;
        DeviceAdjustJson(context_, "/device_adjust.json", body, answer, &device_);
        return answer;
    }
    PostAnswer Wlan(const std::string& body) {
        PostAnswer answer;
        DeviceWlanJson(context_, "/device_wlan.json", body, answer, &device_);
        return answer;
    }
    // A 64 KiB buffer is given to DeviceJson, which returns the number of bytes written. A
    // non-positive length parses zero bytes, so the document is then not an object.
    rapidjson::Document Read(const char* request) {
        std::string buffer(1 << 16, '\0');
        const int32_t length =
            DeviceJson(request, buffer.data(), static_cast<int32_t>(buffer.size()), &device_);
        rapidjson::Document document;
        EXPECT_GT(length, 0);
        document.Parse(buffer.c_str(), length > 0 ? static_cast<size_t>(length) : 0);
        return document;
    }
    static rapidjson::Document Json(const PostAnswer& answer) { return Parse(answer.body); }

    RecorderSettings settings_{};
    ScriptedDevice device_;
    PostContext context_{"admin", "192.0.2.7", "", "", "", false, "1"};
};

// An 8-channel wireless LAN unit reads channel 3: offset 3*10 = 30 and gain -3 from the scripted
// registers, with the LAN fields decoded from `stored`.
TEST_F(DeviceApiTest, ReadingShowsWhatTheDialogsShow) {
    Connect(8, true);
    const LanConfig config{{10, 0, 0, 5},  {255, 0, 0, 0}, {10, 0, 0, 1}, 8000, 0, 13, 0,
                           {10, 0, 0, 50}, "unit_A",       "key",         0};
    // Encodes the configuration into the stored block, so ReadLanConfig gives the route exactly
    // these values.
    LanBlockToBuffer(EncodeLanBlock(config), device_.stored);
    const rapidjson::Document read = Read("/device.json?channel=3");
    const rapidjson::Value& adjustment = read["ADJUSTMENT"];
    EXPECT_TRUE(adjustment["offered"].GetBool());
    EXPECT_EQ(adjustment["present"][7].GetInt(), 1);
    EXPECT_EQ(adjustment["present"][8].GetInt(), 0);
    EXPECT_EQ(adjustment["CHANNEL"].GetInt(), 3);
    EXPECT_EQ(adjustment["OFFSET"].GetInt(), 30);
    EXPECT_EQ(adjustment["GAIN"].GetInt(), -3);
    const rapidjson::Value& wlan = read["WIRELESS_LAN"];
    EXPECT_TRUE(wlan["read"].GetBool());
    EXPECT_STREQ(wlan["ADDRESS"].GetString(), "10.0.0.5");
    EXPECT_EQ(wlan["PORT"].GetInt(), 8000);
    EXPECT_EQ(wlan["CHANNEL"].GetInt(), 13);
    EXPECT_STREQ(wlan["SSID"].GetString(), "unit_A");
    // The key is write-only, as the web password is.
    EXPECT_STREQ(wlan["KEY"].GetString(), "");
    // The key itself is blanked, but key_set still tells the page that the unit holds one.
    EXPECT_TRUE(wlan["key_set"].GetBool());
    // The same block with an empty key reports key_set false, so the flag follows the stored key
    // and not the earlier read.
    LanConfig open = config;
    open.key.clear();
    LanBlockToBuffer(EncodeLanBlock(open), device_.stored);
    EXPECT_FALSE(Read("/device.json?channel=3")["WIRELESS_LAN"]["key_set"].GetBool());
}

TEST_F(DeviceApiTest, NothingIsOfferedWithoutARealUnit) {
    // With no channel served and no wireless LAN, both dialogs are marked not offered, and posting
    // to either is refused with ERROR.
    Connect(0, false);  // the demo unit serves no channel
    const rapidjson::Document read = Read("/device.json");
    EXPECT_FALSE(read["ADJUSTMENT"]["offered"].GetBool());
    EXPECT_FALSE(read["ADJUSTMENT"]["read"].GetBool());
    EXPECT_FALSE(read["WIRELESS_LAN"]["offered"].GetBool());
    const rapidjson::Document refused =
        Json(Adjust(R"({"ADJUSTMENT":{"CHANNEL":0,"OFFSET":1,"GAIN":1}})"));
    EXPECT_FALSE(refused["ok"].GetBool());
    EXPECT_STREQ(refused["message"].GetString(), "ERROR");
    EXPECT_FALSE(Json(Wlan(kWlanBody))["ok"].GetBool());
    // Neither refusal reached the unit: no adjustment and no LAN block was written.
    EXPECT_TRUE(device_.adjustments.empty());
    EXPECT_EQ(device_.lanWrites, 0);
}

TEST_F(DeviceApiTest, AdjustmentFollowsTheDialog) {
    // `status` is the expected HTTP status. `message` empty means ok is expected, and "-" means a
    // refusal whose message is not checked.
    struct Case {
        const char* name;
        UiLanguage language;
        bool swapping;
        bool answers;
        const char* body;
        int status;
        const char* field;    // empty: none
        const char* message;  // empty: ok
    };
    const Case cases[] = {
        {"written", UiLanguage::English, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":-500,"GAIN":500}})", 200, "", ""},
        {"offset beyond", UiLanguage::English, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":501,"GAIN":0}})", 200, "ADJUSTMENT.OFFSET",
         "Offset"},
        {"gain beyond, in Japanese", UiLanguage::Japanese, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":0,"GAIN":-501}})", 200, "ADJUSTMENT.GAIN",
         "ゲイン"},
        {"unit fails", UiLanguage::English, false, false,
         R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":0,"GAIN":0}})", 200, "", "ERROR"},
        {"engine swapping", UiLanguage::English, true, true,
         R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":0,"GAIN":0}})", 200, "", "ERROR"},
        {"channel beyond", UiLanguage::English, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":16,"OFFSET":0,"GAIN":0}})", 400, "ADJUSTMENT.CHANNEL", "-"},
        {"missing gain", UiLanguage::English, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":1,"OFFSET":0}})", 400, "ADJUSTMENT.GAIN", "-"},
        {"extra field", UiLanguage::English, false, true,
         R"({"ADJUSTMENT":{"CHANNEL":1,"OFFSET":0,"GAIN":0,"X":1}})", 400, "ADJUSTMENT", "-"},
        {"not JSON", UiLanguage::English, false, true, "{", 400, "", "-"},
    };
    // Each case gets a fresh 4-channel unit without wireless LAN, its own language, swap and
    // answer state, and an empty write record.
    for (const Case& c : cases) {
        Connect(4, false);
        SetUserLanguage(c.language);
        device_.swapping = c.swapping;
        device_.answers = c.answers;
        device_.adjustments.clear();
        const PostAnswer answer = Adjust(c.body);
        EXPECT_EQ(answer.status, c.status) << c.name;
        const rapidjson::Document result = Json(answer);
        // ok is true exactly when the case expects no message.
        EXPECT_EQ(result["ok"].GetBool(), *c.message == 0) << c.name;
        if (*c.field != 0) {
            EXPECT_STREQ(result["field"].GetString(), c.field) << c.name;
        }
        if (*c.message != 0 && *c.message != '-') {
            EXPECT_STREQ(result["message"].GetString(), c.message) << c.name;
        }
        // One write is expected exactly when the route got as far as the unit: a 200 answer naming
        // no field and no swap in progress. So "unit fails" still records its attempt, while ±501
        // and the 400 cases do not.
        const bool writes = c.status == 200 && *c.field == 0 && !c.swapping;
        EXPECT_EQ(device_.adjustments.size(), writes ? 1u : 0u) << c.name;
    }
    // The last table case left answers true and swapping false, so this apply succeeds. Its one
    // recorded write shows the register gain as kGainRegisterBias + 12, and the log numbers
    // channel 2 as AI3.
    ASSERT_TRUE(
        Json(Adjust(R"({"ADJUSTMENT":{"CHANNEL":2,"OFFSET":-7,"GAIN":12}})"))["ok"].GetBool());
    ASSERT_EQ(device_.adjustments.size(), 1u);
    EXPECT_EQ(device_.adjustments[0].channel, 2);
    EXPECT_EQ(device_.adjustments[0].offset, -7);
    EXPECT_EQ(device_.adjustments[0].gain, kGainRegisterBias + 12);
    EXPECT_NE(LogText().find("Web device setup from 192.0.2.7: AI3 offset -7 gain 12"),
              std::string::npos);
}

// The unit first holds 0xEE in every byte. After the write, `stored` must equal a fresh encoding
// of the form into a zeroed block, so no byte the unit held survives.
TEST_F(DeviceApiTest, WirelessLanBlockIsRebuiltWholeAndTheKeyStaysOutOfTheLog) {
    Connect(16, true);
    SetUserLanguage(UiLanguage::English);
    device_.stored.fill(0xEE);  // the reserved registers must not keep what the unit held
    const PostAnswer answer = Wlan(kWlanBody);
    const rapidjson::Document result = Json(answer);
    ASSERT_TRUE(result["ok"].GetBool()) << answer.body;
    EXPECT_STREQ(result["notice"].GetString(),
                 "The settings will take effect after the device is restarted.");
    // The values of kWlanBody in LanConfig order, including the key that the log must not contain.
    LanConfig want{{192, 168, 10, 20},  {255, 255, 255, 0}, {192, 168, 10, 1}, 502, 1, 44, 1,
                   {192, 168, 10, 100}, "plant_floor-2",    "s3cret key!",     0};
    std::array<uint8_t, kLanConfigBytes> block{};
    LanBlockToBuffer(EncodeLanBlock(want), block);
    EXPECT_EQ(device_.stored, block);
    const std::string log = LogText();
    EXPECT_NE(log.find("wireless LAN block written"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// The page never had the key: sent empty, the unit keeps its own.
TEST_F(DeviceApiTest, AnEmptyKeyKeepsTheKeyTheUnitHolds) {
    // The unit already holds "held key". The form below sends KEY as an empty string.
    Connect(16, true);
    LanConfig held{{10, 0, 0, 5},  {255, 0, 0, 0}, {10, 0, 0, 1}, 8000, 0, 13, 0,
                   {10, 0, 0, 50}, "unit_A",       "held key",    0};
    LanBlockToBuffer(EncodeLanBlock(held), device_.stored);
    std::string body = kWlanBody;
    // Cuts only the key text, leaving "KEY":"" in the body.
    body.replace(body.find("s3cret key!"), std::string("s3cret key!").size(), "");
    ASSERT_TRUE(Json(Wlan(body))["ok"].GetBool());
    // The written block takes the SSID from the form and the key from the block read back from the
    // unit.
    const LanConfig written = DecodeLanBlock(LanBlockFromBuffer(device_.stored));
    EXPECT_EQ(written.key, "held key");
    EXPECT_EQ(written.ssid, "plant_floor-2");
    // A unit that does not answer the read is not written with a key of its own lost.
    device_.answers = false;
    // Snapshot of the write count, so the failed read below can be shown to add no write.
    const int writes = device_.lanWrites;
    EXPECT_STREQ(Json(Wlan(body))["message"].GetString(), "ERROR");
    EXPECT_EQ(device_.lanWrites, writes);
}

// Each case breaks one value of kWlanBody. Dialog checks answer 200 with ok false, and malformed
// or out-of-list values answer 400, but every case names the offending field.
TEST_F(DeviceApiTest, WirelessLanFormFollowsTheDialog) {
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        int status;
        const char* field;
    };
    const Case cases[] = {
        {"SSID with a blank", "plant_floor-2", "plant floor", 200, "WIRELESS_LAN.SSID"},
        {"key beyond ASCII", "s3cret key!", "s3cret\\u00e9", 200, "WIRELESS_LAN.KEY"},
        {"address part beyond 255", "192.168.10.20", "192.168.10.256", 200, "WIRELESS_LAN.ADDRESS"},
        {"mask not an address", "255.255.255.0", "255.255.255", 200, "WIRELESS_LAN.MASK"},
        {"port beyond", "\"PORT\":502", "\"PORT\":70000", 200, "WIRELESS_LAN.PORT"},
        {"channel not in the list", "\"CHANNEL\":44", "\"CHANNEL\":14", 400,
         "WIRELESS_LAN.CHANNEL"},
        {"mode beyond", "\"MODE\":1", "\"MODE\":2", 400, "WIRELESS_LAN.MODE"},
        {"address not a text", "\"192.168.10.1\"", "19216801", 400, "WIRELESS_LAN.GATEWAY"},
    };
    // One unit serves all cases. A lanWrites count of 0 afterwards proves that no refused form
    // reached it.
    Connect(16, true);
    for (const Case& c : cases) {
        std::string body = kWlanBody;
        const size_t at = body.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        body.replace(at, c.from.size(), c.to);
        const PostAnswer answer = Wlan(body);
        EXPECT_EQ(answer.status, c.status) << c.name;
        const rapidjson::Document result = Json(answer);
        EXPECT_FALSE(result["ok"].GetBool()) << c.name;
        EXPECT_STREQ(result["field"].GetString(), c.field) << c.name << ": " << answer.body;
    }
    EXPECT_EQ(device_.lanWrites, 0);
    // A valid form to a unit that does not answer is refused with ERROR.
    device_.answers = false;
    EXPECT_STREQ(Json(Wlan(kWlanBody))["message"].GetString(), "ERROR");
}

}  // namespace
}  // namespace vantrel
