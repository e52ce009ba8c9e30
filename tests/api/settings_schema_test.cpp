// The settings schema answer carries what the tray's dialogs show for each field, so the
// browser's settings page keeps no texts of its own.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "api/settings_schema_api.h"
#include "config/config_schema.h"
#include "settings_rules/field_texts.h"

namespace vantrel {
namespace {

using rapidjson::Document;
using rapidjson::Value;

class SettingsSchemaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::vector<char> buffer(4 << 20);
        const int32_t length =
            SettingsSchemaJson("", buffer.data(), static_cast<int32_t>(buffer.size()), nullptr);
        ASSERT_GT(length, 0);
        schema_.Parse(buffer.data(), static_cast<size_t>(length));
        ASSERT_FALSE(schema_.HasParseError());
    }

    static const Value& Fields() { return schema_["fields"]; }

    static Document schema_;
};

Document SettingsSchemaTest::schema_;

TEST_F(SettingsSchemaTest, FieldsCarryTheDialogsLabelsAndChoiceNames) {
    struct Case {
        const char* path;
        const char* ja;
        const char* en;
        int item;  // a choice to look at, -1 for a field without a list
        const char* itemJa;
        const char* itemEn;
    };
    const Case cases[] = {
        {"CFG_AI.AI.*.COMMENT", "コメント", "CH comment", -1, nullptr, nullptr},
        {"CFG_WEB.LOGIN", "ログイン名", "Login", -1, nullptr, nullptr},
        {"CFG_DI.DI.*.ALARM.ZONE.*.DELAY", "ディレイ (×0.1s)", "Delay time (x0.1s)", -1, nullptr,
         nullptr},
        // A pair under one label names its side.
        {"CFG_AI.AI.*.SCALE.SPAN", "スケール 100%", "Scaling 100%", -1, nullptr, nullptr},
        {"CFG_AI.AI.*.BAND.PST_LOWER", "制限後 0%", "Post 0%", -1, nullptr, nullptr},
        // A label that needs its caption to name the field.
        {"CFG_REP.CH.*.CH_MODE_D", "サンプリング方式 日報", "Sampling method: Daily report", 3,
         "最小", "Peak value(min)"},
        {"CFG_OI.OI.*.TYPE", "演算種別", "Function", 11, "ピークホールド（最小）",
         "Valley hold(min)"},
        // The dialog's words, not config.xml's names ("1s").
        {"CFG_REC.SPEED", "記録周期", "Storing rate", 2, "1sec", "1sec"},
        {"CFG_REC.NORMAL.WEEK", "保存曜日選択", "Day of week", 6, "Sat", "Sat"},
        {"CFG_LAN.TARGET.*.MACHINE", "I/Oユニット", "I/O Unit", 2, "SELDEN N4", "SELDEN N4"},
        {"CFG_COM.MACHINE", "I/Oユニット", "I/O Unit", 1, "TORVIK N16", "TORVIK N16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(Fields().HasMember(c.path));
        const Value& field = Fields()[c.path];
        ASSERT_TRUE(field.HasMember("label"));
        EXPECT_STREQ(field["label"]["ja"].GetString(), c.ja);
        EXPECT_STREQ(field["label"]["en"].GetString(), c.en);
        if (c.item < 0) {
            EXPECT_FALSE(field.HasMember("labels"));
            continue;
        }
        ASSERT_TRUE(field.HasMember("labels"));
        EXPECT_STREQ(field["labels"]["ja"][c.item].GetString(), c.itemJa);
        EXPECT_STREQ(field["labels"]["en"][c.item].GetString(), c.itemEn);
    }
}

TEST_F(SettingsSchemaTest, EveryListNamesEachStoredValueInBothLanguages) {
    for (const auto& member : Fields().GetObject()) {
        const Value& field = member.value;
        if (!field.HasMember("labels"))
            continue;
        SCOPED_TRACE(member.name.GetString());
        const Value& ja = field["labels"]["ja"];
        const Value& en = field["labels"]["en"];
        EXPECT_EQ(ja.Size(), en.Size());
        if (field.HasMember("names"))
            EXPECT_EQ(ja.Size(), field["names"].Size());
        else
            EXPECT_EQ(ja.Size(), field["max"].GetUint() + 1);
    }
}

TEST_F(SettingsSchemaTest, ModelListsGoByMachineValue) {
    const Value& usb = schema_["usbModels"];
    const Value& lan = schema_["lanModels"];
    ASSERT_EQ(usb.Size(), static_cast<rapidjson::SizeType>(schema::kUsbMachine.upper + 1));
    ASSERT_EQ(lan.Size(), static_cast<rapidjson::SizeType>(schema::kLanMachine.upper + 1));
    EXPECT_STREQ(usb[0]["en"].GetString(), "-");
    EXPECT_STREQ(usb[3]["ja"].GetString(), "SELDEN N4");
    EXPECT_STREQ(lan[0]["ja"].GetString(), "None");
    EXPECT_STREQ(lan[1]["en"].GetString(), "SELDEN N16");
}

// The page labels every control from the schema except those the dialogs label by their place:
// an OI function's operands by their slot, and the fields no dialog shows.
TEST_F(SettingsSchemaTest, EveryFieldThePageLabelsHasALabel) {
    const std::set<std::string> unlabelled{
        "CFG_AI.AI.*.TYPE",
        "CFG_AI.AI.*.SCALE.GAIN",
    };
    for (const auto& member : Fields().GetObject()) {
        const std::string path = member.name.GetString();
        if (unlabelled.contains(path) || path.starts_with("CFG_OI.OI.*.PARAM_"))
            continue;
        EXPECT_TRUE(member.value.HasMember("label")) << path;
    }
    for (const FieldText& entry : field_texts::kTable)
        EXPECT_TRUE(Fields().HasMember(entry.path.data())) << entry.path << " is no field";
}

}  // namespace
}  // namespace vantrel
