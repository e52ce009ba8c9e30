// The settings record as JSON without a server: what the writer gives, the reader takes back.
#include "api/settings_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/settings_path.h"
#include "config/settings_text.h"
#include "json/json.h"

namespace vantrel {
namespace {

// Builds a change body the way the writer sends it: a 1 MiB zero-filled buffer receives the check
// key with "0123abcd" and the settings object under the settings key, and `End` gives the written
// length.
std::string ChangeBody(const RecorderSettings& settings) {
    std::string text(1 << 20, '\0');
    CJson json(text.data(), static_cast<int32_t>(text.size()));
    json.Begin();
    json.AddString(kCheckKey, "0123abcd");
    AddSettingsObject(json, kSettingsKey, settings);
    const int32_t length = json.End();
    // Cuts the string to the written length so the unused zero bytes are dropped; a negative
    // length from `End` leaves an empty body.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

// Wraps a hand-written settings text in the same envelope and check value as `ChangeBody`, so a
// test can send only the members it cares about.
std::string Body(std::string_view settings) {
    return R"({"check":"0123abcd","settings":)" + std::string(settings) + "}";
}

TEST(SettingsJson, WhatIsWrittenReadsBackFieldForField) {
    auto edited = MakeDefaultSettings();
    // The name holds non-ASCII bytes and embedded quotes, so the writer's escaping and the
    // reader's unescaping are both exercised.
    SetText(edited->CFG_AI[3].NAME, "Kessel \xE6\xB8\xA9\xE5\xBA\xA6 \"quoted\"");
    edited->CFG_AI[3].TYPE = AiType::Int;
    edited->CFG_AI[15].PST_LOWER = -1234.5;
    edited->ALARM.OI[7].ZONE[4].U = 9.875;
    edited->ALARM.DI[1][1].DELAY = 999;
    edited->CFG_LAN.TARGET[3].TIMEOUT = 30;
    edited->CFG_REC.SPEED = RecordSpeed::Hour1;
    edited->CFG_REP.CH[15].ERROR_MODE = ErrorMode::FixChar;
    // The same password is set on `edited` and `target` because the body carries only a flag for
    // it, and the flattened comparison below must still match.
    SetText(edited->CFG_WEB.PASSWORD, "kept_apart");

    auto target = MakeDefaultSettings();
    SetText(target->CFG_WEB.PASSWORD, "kept_apart");
    SettingsChange change;
    // The reader writes into `target` and `change`; a returned fault names the field and a
    // message.
    const auto fault = ReadSettingsChange(ChangeBody(*edited), *target, change);
    ASSERT_FALSE(fault) << fault->field << ": " << fault->message;
    // The check text "0123abcd" comes back as the hexadecimal number 0x0123abcd.
    EXPECT_EQ(change.check, 0x0123abcdu);
    EXPECT_FALSE(change.outOfRange);
    // Both records are flattened into path/value lists that must line up entry by entry, so any
    // field the reader skipped or wrote wrongly shows up with its path.
    const auto want = FlattenSettings(*edited);
    const auto got = FlattenSettings(*target);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].path, got[i].path);
        EXPECT_EQ(want[i].value, got[i].value) << want[i].path;
    }
}

TEST(SettingsJson, PasswordLeavesOnlyAsAFlag) {
    auto settings = MakeDefaultSettings();
    SetText(settings->CFG_WEB.PASSWORD, "hidden_1");
    const std::string body = ChangeBody(*settings);
    EXPECT_EQ(body.find("hidden_1"), std::string::npos);
    // The body holds an empty PASSWORD directly followed by a true `password_set` flag, never the
    // text itself.
    EXPECT_NE(body.find(R"("PASSWORD":"","password_set":true)"), std::string::npos) << body;
    SetText(settings->CFG_WEB.PASSWORD, "");
    EXPECT_NE(ChangeBody(*settings).find(R"("password_set":false)"), std::string::npos);
}

TEST(SettingsJson, PasswordIsReplacedOnlyByAText) {
    struct Case {
        const char* web;
        const char* password;
        bool changed;
    };
    // A flag with an empty text, an unchanged text, and a CFG_WEB without PASSWORD all keep
    // "old_one" without marking a change; only a different text replaces it and sets
    // `passwordChanged`.
    const Case cases[] = {
        {R"({"PASSWORD":"","password_set":true})", "old_one", false},
        {R"({"PASSWORD":"old_one"})", "old_one", false},
        {R"({"PASSWORD":"new_one"})", "new_one", true},
        {R"({"LOGIN":"x"})", "old_one", false},
    };
    for (const Case& c : cases) {
        auto settings = MakeDefaultSettings();
        SetText(settings->CFG_WEB.PASSWORD, "old_one");
        SettingsChange change;
        const auto fault = ReadSettingsChange(Body(std::string(R"({"CFG_WEB":)") + c.web + "}"),
                                              *settings, change);
        ASSERT_FALSE(fault) << c.web << ": " << fault->message;
        EXPECT_STREQ(settings->CFG_WEB.PASSWORD, c.password) << c.web;
        EXPECT_EQ(change.passwordChanged, c.changed) << c.web;
    }
}

TEST(SettingsJson, FieldsLeftOutKeepTheirValues) {
    auto settings = MakeDefaultSettings();
    SetText(settings->CFG_AI[0].NAME, "untouched");
    SettingsChange change;
    // The JSON nests PRE under TRIG, yet it lands in `CFG_REC.PRE`; every member not sent keeps
    // its earlier value.
    ASSERT_FALSE(ReadSettingsChange(Body(R"({"CFG_REC":{"TRIG":{"PRE":12}}})"), *settings, change));
    EXPECT_EQ(settings->CFG_REC.PRE, 12u);
    EXPECT_STREQ(settings->CFG_AI[0].NAME, "untouched");
}

// A value its field can hold but config.xml refuses is taken, so that the dialogs' rules can
// name it in their own words; the caller refuses it when they do not.
TEST(SettingsJson, OutOfRangeValuesAreTakenAndNamed) {
    struct Case {
        const char* settings;
        const char* field;
    };
    // PRE 6000, COM_PORT 0 and pen 2's UPPER of 2e10 each fit their field's type; the 16-entry PEN
    // array uses empty objects to leave the other pens as they are.
    const Case cases[] = {
        {R"({"CFG_REC":{"TRIG":{"PRE":6000}}})", "CFG_REC.TRIG.PRE"},
        {R"({"CFG_COM":{"COM_PORT":0}})", "CFG_COM.COM_PORT"},
        {R"({"CFG_PEN":{"PEN":[{},{},{"RANGE":{"UPPER":2e10}},{},{},{},{},{},{},{},{},{},{},{},{},{}]}})",
         "CFG_PEN.PEN.2.RANGE.UPPER"},
    };
    for (const Case& c : cases) {
        auto settings = MakeDefaultSettings();
        SettingsChange change;
        // No fault comes back, but `outOfRange` names the first such field by its dotted path,
        // with array indexes as segments.
        ASSERT_FALSE(ReadSettingsChange(Body(c.settings), *settings, change)) << c.settings;
        ASSERT_TRUE(change.outOfRange) << c.settings;
        EXPECT_EQ(change.outOfRange->field, c.field);
    }
}

TEST(SettingsJson, ElementPathsBecomeFieldPaths) {
    // Slashes become dots, and trailing digits on an element become their own index segment, so
    // "AI0" gives "AI.0" and "PARAM_X7" gives "PARAM_X.7"; an empty path stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"CFG_AI/AI0/ALARM/ZONE1/LEVEL/U", "CFG_AI.AI.0.ALARM.ZONE.1.LEVEL.U"},
        {"CFG_LAN/TARGET3/PORT", "CFG_LAN.TARGET.3.PORT"},
        {"CFG_OI/OI15/PARAM_X7/CONST", "CFG_OI.OI.15.PARAM_X.7.CONST"},
        {"CFG_REC/TRIG/PRE", "CFG_REC.TRIG.PRE"},
        {"", ""},
    };
    for (const auto& [elements, path] : cases)
        EXPECT_EQ(PathOfElements(elements), path) << elements;
}

}  // namespace
}  // namespace vantrel
