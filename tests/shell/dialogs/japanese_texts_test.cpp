// In Japanese, the dialogs show no words of their own in English: a label, button, group title,
// tab or caption made only of Latin letters is a text that was left untranslated.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <functional>
#include <memory>
#include <string>

#include "config/config_base.h"
#include "io/lan_config.h"
#include "io/unit_information.h"
#include "shell/controls/language.h"
#include "shell/controls/prompts.h"
#include "shell/controls/shell_text.h"
#include "shell/controls/sub_dialog.h"
#include "shell/dialogs/dlg_alarm_zone.h"
#include "shell/dialogs/dlg_channel.h"
#include "shell/dialogs/dlg_connection.h"
#include "shell/dialogs/dlg_http.h"
#include "shell/dialogs/dlg_language.h"
#include "shell/dialogs/dlg_mask_bits.h"
#include "shell/dialogs/dlg_report.h"
#include "shell/dialogs/dlg_setting.h"
#include "shell/dialogs/dlg_trend.h"
#include "shell/dialogs/dlg_version.h"
#include "shell/dialogs/dlg_wireless_lan.h"
#include "shell/dialogs/oi_function_pages.h"
#include "shell_test_support.h"

namespace vantrel {
namespace {

// Texts the Japanese dialogs show as they are in English too: the language dialog's caption and
// the name of the other language, the HTTP dialog and its button, the LAN port column and the
// wireless network's name.
const QStringList kSameInBothLanguages{QStringLiteral("Language"), QStringLiteral("English"),
                                       QStringLiteral("HTTP"), QStringLiteral("PORT"),
                                       QStringLiteral("SSID")};

// Every text the widget and its children show, mnemonic markers removed.
QStringList ShownTexts(const QWidget& widget) {
    QStringList texts{widget.windowTitle()};
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* group : widget.findChildren<QGroupBox*>())
        texts << group->title();
    for (const QTabBar* bar : widget.findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i)
            texts << bar->tabText(i);
    }
    for (QString& text : texts)
        text.remove(QLatin1Char('&'));
    return texts;
}

// The texts that are plain English words, joined for a readable failure.
std::string EnglishWords(const QWidget& widget) {
    static const QRegularExpression kEnglish(QStringLiteral("^[A-Za-z ]{4,}$"));
    QStringList found;
    for (const QString& text : ShownTexts(widget)) {
        if (kEnglish.match(text).hasMatch() && !kSameInBothLanguages.contains(text))
            found << text;
    }
    return found.join(QStringLiteral(" | ")).toStdString();
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(CConfigBase&, RecorderSettings&)> open;
};

// Each dialog with every page and area it can show in use.
const DialogCase kDialogs[] = {
    {"setting", [](CConfigBase& config,
                   RecorderSettings&) { return std::make_unique<CDlgSetting>(config, nullptr); }},
    {"connection",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgConnection>(settings, nullptr);
     }},
    {"channel",
     [](CConfigBase&, RecorderSettings& settings) {
         settings.ALARM.AI[0].NUM = kZoneCount;
         settings.ALARM.OI[0].NUM = kZoneCount;
         settings.CFG_OI[0].TYPE = OiType::Anasum;
         return std::make_unique<CDlgChannel>(settings, nullptr);
     }},
    {"alarm zone",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgAlarmZone>(settings.ALARM.AI[0], kZoneCount, nullptr);
     }},
    {"alarm output",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgMaskBits>(MaskKind::AlarmOutput,
                                               settings.ALARM.AI[0].ZONE[0].DO, nullptr);
     }},
    {"reset function value",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgMaskBits>(MaskKind::ResetOi,
                                               settings.ALARM.AI[0].ZONE[0].RESET_OI, nullptr);
     }},
    {"trend",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgTrend>(settings, nullptr);
     }},
    {"report",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgReport>(settings, nullptr);
     }},
    {"HTTP",
     [](CConfigBase&, RecorderSettings& settings) {
         return std::make_unique<CDlgHttp>(settings, nullptr);
     }},
    {"language",
     [](CConfigBase&, RecorderSettings&) { return std::make_unique<CDlgLanguage>(nullptr); }},
    {"wireless LAN",
     [](CConfigBase&, RecorderSettings&) {
         return std::make_unique<CDlgWirelessLan>(LanConfig{}, nullptr);
     }},
    {"version",
     [](CConfigBase&, RecorderSettings&) {
         return std::make_unique<CDlgVersion>(std::array<UnitInformation, kUnitTableSize>{},
                                              nullptr);
     }},
};

TEST(JapaneseDialogs, ShowNoUntranslatedEnglishWords) {
    SetLanguage(QStringLiteral("ja"));
    CConfigBase config;
    for (const DialogCase& dialog : kDialogs) {
        auto settings = std::make_unique<RecorderSettings>();
        SetDefaults(*settings);
        const std::unique_ptr<QWidget> widget = dialog.open(config, *settings);
        EXPECT_EQ(EnglishWords(*widget), "") << dialog.name;
    }
    for (int type = 0; type < static_cast<int>(OiFunctionChoices().size()); ++type) {
        const std::unique_ptr<CSubDialogChild> page(
            CreateOiFunctionPage(static_cast<OiType>(type), nullptr));
        page->Load(nullptr);
        EXPECT_EQ(EnglishWords(*page), "") << "OI function " << type;
    }
}

TEST(JapaneseDialogs, QuestionBoxAnswersInJapanese) {
    SetLanguage(QStringLiteral("ja"));
    QStringList buttons;
    test::WhenModal([&buttons](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(Prompt(nullptr, PromptKind::Question, kDiscardQuestion));
    buttons.sort();
    EXPECT_EQ(buttons.join(QStringLiteral(" | ")).toStdString(), "いいえ | はい");
}

}  // namespace
}  // namespace vantrel
