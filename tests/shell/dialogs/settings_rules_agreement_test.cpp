/*
 * Runs each case once with Japanese and once with English. A case breaks one rule, either through
 * a dialog field or in the stored settings, and asks the settings_checks function for the fault on
 * settings broken the same way. It then requires the dialog's OK to be refused with that fault's
 * message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "config/recorder_settings.h"
#include "settings_rules/settings_checks.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/dialogs/dlg_channel.h"
#include "shell/dialogs/dlg_http.h"
#include "shell/dialogs/dlg_trend.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

using test::PromptRecorder;

std::unique_ptr<RecorderSettings> Defaults() {
    auto settings = std::make_unique<RecorderSettings>();
    SetDefaults(*settings);
    return settings;
}

// OK on the dialog shows the fault's message and keeps the dialog open.
void ExpectRefusedWith(QDialog& dialog, const FaultResult& fault) {
    // Without a fault from the rules there is no message to compare, so the check stops here.
    ASSERT_TRUE(fault);
    // Records the prompts shown while it lives; Last is the one shown on accept.
    PromptRecorder prompts;
    dialog.accept();
    // A refused accept leaves the dialog without the Accepted result.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.Last(), QString::fromStdString(fault->message));
}

// The dialogs refuse what the settings rules refuse, with the same message, in both languages.
class DialogsAgreeWithTheRules : public ::testing::TestWithParam<const char*> {
  protected:
    // The language is set before any dialog is built, and TearDown restores Japanese.
    void SetUp() override { SetLanguage(QString::fromLatin1(GetParam())); }
    void TearDown() override { SetLanguage(QStringLiteral("ja")); }
    // The rules are asked for their message in the language the dialogs are using.
    UiLanguage Language() const { return DialogLanguage(); }
};

TEST_P(DialogsAgreeWithTheRules, HttpPortOutOfRange) {
    auto settings = Defaults();
    auto refused = Defaults();
    // 65536 is one above the largest 16-bit port number.
    refused->CFG_WEB.PORT = 65536;
    CDlgHttp dialog(*settings, nullptr);
    dialog.Port()->setText(QStringLiteral("65536"));
    ExpectRefusedWith(dialog, HttpFault(*refused, Language()));
}

TEST_P(DialogsAgreeWithTheRules, EmptyLogin) {
    auto settings = Defaults();
    auto refused = Defaults();
    // A zero first character leaves the login string empty.
    refused->CFG_WEB.LOGIN[0] = 0;
    CDlgHttp dialog(*settings, nullptr);
    dialog.Login()->setText(QString());
    ExpectRefusedWith(dialog, HttpFault(*refused, Language()));
}

TEST_P(DialogsAgreeWithTheRules, SamplesOutOfRange) {
    auto settings = Defaults();
    auto refused = Defaults();
    refused->CFG_REC.SAMPLES = 999;
    CDlgTrend dialog(*settings, nullptr);
    dialog.Basic()->Samples()->setText(QStringLiteral("999"));
    ExpectRefusedWith(dialog, TrendBasicFault(*refused, Language()));
}

// Here the dialog gets the broken settings itself, so OK must refuse stored values the page never
// edited. The rules check AI channel 0.
TEST_P(DialogsAgreeWithTheRules, StoredChannelsBreakingThePageRules) {
    const struct {
        const char* name;
        void (*change)(RecorderSettings&);
    } cases[] = {
        {"zone order",
         [](RecorderSettings& s) {
             s.ALARM.AI[0].NUM = 3;
             s.ALARM.AI[0].ZONE[0].U = 30;
         }},
        {"range limit post",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             s.CFG_AI[0].PST_UPPER = 12;
         }},
        {"scale", [](RecorderSettings& s) { s.CFG_AI[0].SPAN = s.CFG_AI[0].ZERO; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Defaults();
        c.change(*settings);
        CDlgChannel dialog(*settings, nullptr);
        ExpectRefusedWith(dialog, AiChannelFault(*settings, 0, Language()));
    }
}

// Every TEST_P in the suite runs once for "ja" and once for "en".
INSTANTIATE_TEST_SUITE_P(Languages, DialogsAgreeWithTheRules, ::testing::Values("ja", "en"));

}  // namespace
}  // namespace vantrel
