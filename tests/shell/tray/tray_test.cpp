/*
 * Tests the tray window and its menu. The menu's command ids and texts are checked in both
 * languages, along with the view address, the HTTPS fingerprint entry and the device entries
 * disabled on the demo unit. The remaining tests cover the start and close log lines, the busy
 * filter while a dialog is open, the close question, a refused settings save, the version box, the
 * language profile and the instance lock. TrayTest saves default settings with a free web port
 * into config_ and gives the window a loopback engine factory. It also gives it a URL handler that
 * records addresses instead of opening them, and tests that need no engine set makeEngine to null.
 * Modal dialogs are driven by a WhenModal callback armed before the command that opens them, and
 * message boxes are answered by a PromptRecorder.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/config_base.h"
#include "config/settings_text.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "io/unit_information.h"
#include "loopback.h"
#include "loopback_engine.h"
#include "shell/controls/language.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_setting.h"
#include "shell/dialogs/dlg_version.h"
#include "shell/tray/vantrel_app.h"
#include "shell/tray/vantrel_tray_wnd.h"
#include "shell_test_support.h"
#include "storage/data_folder.h"
#include "storage/instance_lock.h"
#include "storage/user_profile.h"

namespace vantrel {
namespace {

using test::PromptRecorder;
using test::WhenModal;

// Reads Log.txt in the current data folder, or an empty string when it does not exist.
std::string LogText() {
    std::ifstream in(DataPath("Log.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each search resumes one character after the last match, so overlapping matches count; for
// example, "aa" occurs 3 times in "aaaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The tray window on the demo unit, its web server on a free loopback port.
class TrayTest : public ::testing::Test {
  protected:
    // Japanese is set explicitly because several tests compare Japanese texts, and each test gets
    // a fresh free web port.
    void SetUp() override {
        SetLanguage(QStringLiteral("ja"));
        RecorderSettings settings;
        SetDefaults(settings);
        settings.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        ASSERT_TRUE(config_.Save(settings));
        options_.makeEngine = test::LoopbackEngine(config_, clock_);
        options_.openUrl = [this](const QUrl& url) { opened_.push_back(url); };
    }

    // Waits until the engine has created its I/O object; the 30 s bound is only a safety net
    // for a crowded ThreadSanitizer run.
    static bool WaitForIo(const CSampling& engine) {
        // Up to 600 × 50 ms = 30 s.
        for (int i = 0; i < 600 && engine.Io() == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return engine.Io() != nullptr;
    }

    CConfigBase config_;
    CPosixClock clock_;
    TrayOptions options_;
    std::vector<QUrl> opened_;
};

// A separator becomes id 0 with empty text; every other entry becomes its data id and its text.
std::vector<std::pair<int, std::string>> MenuEntries(const QMenu& menu) {
    std::vector<std::pair<int, std::string>> entries;
    for (const QAction* action : menu.actions()) {
        entries.emplace_back(action->isSeparator() ? 0 : action->data().toInt(),
                             action->text().toStdString());
    }
    return entries;
}

TEST(TrayMenu, CommandsAndTextsInBothLanguages) {
    const std::vector<std::pair<int, std::string>> english{{32779, "View(&V)"},
                                                           {32775, "Setting(&C)"},
                                                           {32782, "Adjustment(&D)"},
                                                           {32785, "Wireless LAN Setting(&W)"},
                                                           {32777, "Language(&L)"},
                                                           {57664, "Version(&A)..."},
                                                           {0, ""},
                                                           {57665, "Close(&X)"}};
    const std::vector<std::pair<int, std::string>> japanese{{32779, "表示(&V)"},
                                                            {32775, "設定(&C)"},
                                                            {32782, "調整(&D)"},
                                                            {32785, "無線LAN設定(&W)"},
                                                            {32777, "Language(&L)"},
                                                            {57664, "バージョン情報(&A)..."},
                                                            {0, ""},
                                                            {57665, "終了(&X)"}};
    EXPECT_EQ(MenuEntries(*BuildTrayMenu(true)), english);
    EXPECT_EQ(MenuEntries(*BuildTrayMenu(false)), japanese);
}

// The port is left out only when it is the scheme's own: 80 for http and 443 for https; 80 under
// https stays in the address.
TEST(TrayMenu, ViewAddressLeavesOutTheSchemesOwnPort) {
    EXPECT_EQ(ViewUrl(80).toString(), QStringLiteral("http://127.0.0.1/index.html"));
    EXPECT_EQ(ViewUrl(8080).toString(), QStringLiteral("http://127.0.0.1:8080/index.html"));
    EXPECT_EQ(ViewUrl(443, true).toString(), QStringLiteral("https://127.0.0.1/index.html"));
    EXPECT_EQ(ViewUrl(80, true).toString(), QStringLiteral("https://127.0.0.1:80/index.html"));
}

// No engine is needed here. The fingerprint is shown as a second, disabled entry, and View opens
// an https address.
TEST_F(TrayTest, HttpsShowsTheFingerprintUnderViewAndViewOpensHttps) {
    options_.makeEngine = nullptr;
    options_.https = true;
    options_.certificateFingerprint = "AB:CD";
    CVantrelTrayWnd window(config_, options_);
    const auto menu = window.BuildMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->data().toInt(), kCmdView);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("証明書 SHA-256: AB:CD"));
    EXPECT_FALSE(actions[1]->isEnabled());
    window.OnCommand(kCmdView);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].scheme(), QStringLiteral("https"));
}

// Waits for the I/O object so that the menu is built against the unit actually in use.
TEST_F(TrayTest, DemoUnitDisablesTheDeviceEntries) {
    CVantrelTrayWnd window(config_, options_);
    ASSERT_NE(window.Engine(), nullptr);
    ASSERT_TRUE(WaitForIo(*window.Engine()));
    const auto menu = window.BuildMenu();
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const int command = action->data().toInt();
        const bool device = command == kCmdAdjustment || command == kCmdWirelessLan;
        EXPECT_EQ(action->isEnabled(), !device) << command;
    }
    EXPECT_FALSE(AdjustmentAvailable(nullptr));
    EXPECT_FALSE(WirelessLanAvailable(nullptr));
    // The commands themselves do nothing either.
    PromptRecorder prompts;
    // Both commands report being handled, yet no message box appears.
    EXPECT_TRUE(window.OnCommand(kCmdAdjustment));
    EXPECT_TRUE(window.OnCommand(kCmdWirelessLan));
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(TrayTest, LogsStartAndCloseAroundTheEngine) {
    // The log file is shared by the tests in one data folder, so the line counts are compared with
    // those taken before.
    const std::string before = LogText();
    {
        CVantrelTrayWnd window(config_, options_);
        EXPECT_EQ(Count(LogText(), "Start Vantrel"), Count(before, "Start Vantrel") + 1);
        EXPECT_TRUE(window.IconVisible());
        EXPECT_EQ(window.Tip(), QStringLiteral("Vantrel"));
        // Shutdown drops the engine and hides the icon while the window still exists; the close
        // line is counted after the window is destroyed.
        window.Shutdown();
        EXPECT_EQ(window.Engine(), nullptr);
        EXPECT_FALSE(window.IconVisible());
    }
    EXPECT_EQ(Count(LogText(), "Close Vantrel"), Count(before, "Close Vantrel") + 1);
}

TEST_F(TrayTest, BusyFilterLetsOneTrayCommandRunAtATime) {
    options_.makeEngine = nullptr;
    CVantrelTrayWnd window(config_, options_);
    bool checked = false;
    // Runs inside the version box's modal loop. While it is open, version and view are refused, no
    // address is opened and a passing command still goes through; the tray clicks only raise the
    // dialog.
    WhenModal([&](QWidget* modal) {
        EXPECT_TRUE(window.Busy());
        EXPECT_EQ(window.OpenDialog(), modal);
        EXPECT_FALSE(window.OnCommand(kCmdVersion));
        EXPECT_FALSE(window.OnCommand(kCmdView));
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(window.OnCommand(kFirstPassingCommand));
        // A right click only brings the open dialog forward (a menu would block here).
        window.OnTrayRightClick();
        window.OnTrayLeftClick();
        checked = true;
        static_cast<QDialog*>(modal)->reject();
    });
    // Opens the version box; this call returns only after the callback above has rejected it.
    EXPECT_TRUE(window.OnCommand(kCmdVersion));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(window.Busy());
    EXPECT_EQ(window.OpenDialog(), nullptr);
    EXPECT_TRUE(window.OnCommand(kCmdView));
    ASSERT_EQ(opened_.size(), 1u);
    // View opens the web port saved in the fixture's settings.
    EXPECT_EQ(opened_[0].port(), static_cast<int>(config_.Current()->CFG_WEB.PORT));
}

TEST_F(TrayTest, CloseAsksFirst) {
    options_.makeEngine = nullptr;
    CVantrelTrayWnd window(config_, options_);
    PromptRecorder prompts(false);
    // The first question is answered no, so the icon stays visible even after queued events are
    // processed.
    window.OnCommand(kCmdClose);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Question);
    EXPECT_EQ(prompts.Last(), QString::fromUtf8("終了してもよろしいですか？"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.IconVisible());

    // The second question is asked in English and answered yes; the icon is hidden once the event
    // loop has run.
    SetLanguage(QStringLiteral("en"));
    prompts.SetAnswer(true);
    window.OnCommand(kCmdClose);
    EXPECT_EQ(prompts.Last(), QStringLiteral("Close Vantrel. OK?"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IconVisible());
}

// The settings dialog's OK with settings the next start would refuse: nothing is saved and the
// error box says why.
TEST_F(TrayTest, SettingOkShowsWhySettingsAreRefused) {
    // A password containing a blank is refused. The unchanged Current() pointer shows that nothing
    // was saved.
    options_.makeEngine = nullptr;
    CVantrelTrayWnd window(config_, options_);
    const RecorderSettings* before = config_.Current();
    PromptRecorder prompts;
    WhenModal([](QWidget* modal) {
        auto* dialog = static_cast<CDlgSetting*>(modal);
        SetText(dialog->Copy().CFG_WEB.PASSWORD, "pass word");
        dialog->accept();
    });
    window.OnCommand(kCmdSetting);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, PromptKind::Error);
    EXPECT_EQ(prompts.Last(),
              QStringLiteral("ERROR\nParameter error: <VTR1><CFG_WEB><PASSWORD>: \"pass word\" "
                             "refused (accepted: ASCII letters, digits and _)"));
    EXPECT_EQ(config_.Current(), before);
}

TEST_F(TrayTest, VersionBoxShowsVersionAndUnits) {
    options_.makeEngine = nullptr;
    CVantrelTrayWnd window(config_, options_);
    UnitInformation selden;
    selden.modelCode = kModelSeldenN16;
    selden.version1 = 1;
    selden.version2 = 2;
    selden.version3 = 3;
    // Only row 1 is filled, so the expected list has the version line, an empty row 0, the unit's
    // model and version, then empty rows.
    SetUnitTableEntry(1, selden);
    std::vector<QString> lines;
    WhenModal([&](QWidget* modal) {
        auto* box = static_cast<CDlgVersion*>(modal);
        lines.push_back(box->VersionLabel()->text());
        for (int i = 0; i < kUnitTableSize; ++i)
            lines.push_back(box->UnitLabel(i)->text());
        box->accept();
    });
    window.OnTrayDoubleClick();
    // The table is cleared right after the box closes, so later tests start without the unit.
    ClearUnitTable();
    const std::vector<QString> expected{QStringLiteral("Vantrel Ver2.0.0.1 (18)"), QString(),
                                        QStringLiteral("SELDEN-N16 (1.2.3)"), QString(), QString()};
    EXPECT_EQ(lines, expected);
}

TEST_F(TrayTest, LanguageDialogStoresTheProfileValue) {
    options_.makeEngine = nullptr;
    CVantrelTrayWnd window(config_, options_);
    WhenModal([](QWidget* modal) {
        // The second radio button selects English.
        modal->findChildren<QRadioButton*>()[1]->setChecked(true);
        static_cast<QDialog*>(modal)->accept();
    });
    window.OnCommand(kCmdLanguage);
    EXPECT_TRUE(IsEnglish());
    EXPECT_EQ(UserLanguage(), UiLanguage::English);  // the reports follow the choice
    // The tray's profile as QSettings sees it (organisation "QUILLON", application "VANTREL").
    EXPECT_EQ(
        QSettings(QStringLiteral("QUILLON"), QStringLiteral("VANTREL")).value("Settings/Lang"),
        QStringLiteral("en"));
    EXPECT_EQ(window.BuildMenu()->actions()[0]->text(), QStringLiteral("View(&V)"));
    SetLanguage(QStringLiteral("ja"));
    // The profile still says "en", so loading overrides the Japanese set just before.
    LoadLanguage();
    EXPECT_TRUE(IsEnglish());
    // Storing "ja" also switches the language of the reports, while the menu below follows
    // SetUserLanguage.
    StoreLanguage(QStringLiteral("ja"));
    EXPECT_EQ(UserLanguage(), UiLanguage::Japanese);
    SetUserLanguage(UiLanguage::English);  // as the web API switches it
    EXPECT_EQ(window.BuildMenu()->actions()[0]->text(), QStringLiteral("View(&V)"));
    SetUserLanguage(UiLanguage::Japanese);
}

TEST_F(TrayTest, SecondInstanceOnTheSameDataFolderIsRefused) {
    // Holding this lock makes InitInstance refuse the tray program with one message box and no
    // tray window.
    CInstanceLock daemon;  // what the headless recorder holds while it runs
    ASSERT_TRUE(daemon.TryAcquire());
    {
        PromptRecorder prompts;
        CVantrelApp app(config_, options_);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.TrayWindow(), nullptr);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.Last(), QStringLiteral("Vantrel is already started."));
    }
    daemon.Release();
    options_.makeEngine = nullptr;
    CVantrelApp app(config_, options_);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(app.TrayWindow(), nullptr);
    // While the tray program runs it holds the lock, so a second lock fails until ExitInstance
    // releases it.
    CInstanceLock second;
    EXPECT_FALSE(second.TryAcquire());
    app.ExitInstance();
    EXPECT_TRUE(second.TryAcquire());
}

}  // namespace
}  // namespace vantrel
