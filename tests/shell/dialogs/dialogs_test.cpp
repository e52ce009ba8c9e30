/*
 * Drives the settings, HTTP and connection dialogs directly, then runs the tray's setting command
 * on a running loopback engine. The setting dialog asks before discarding only when its copy
 * differs from the published record, and a PromptRecorder's answer decides whether reject closes
 * it. The HTTP dialog refuses an empty, zero or already bound port with a message. The connection
 * dialog checks and stores only the rows within the chosen unit count. The tray command saves to
 * the data folder's config.xml, and the engine's web server later accepts on the new port.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/config_base.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "loopback.h"
#include "loopback_engine.h"
#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/select_controls.h"
#include "shell/dialogs/dlg_connection.h"
#include "shell/dialogs/dlg_http.h"
#include "shell/dialogs/dlg_setting.h"
#include "shell/tray/vantrel_tray_wnd.h"
#include "shell_test_support.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

using test::PromptRecorder;
using test::WhenModal;

// Each call returns its own default record on the heap, so a dialog can edit it by reference and
// the test can read what OK stored.
std::unique_ptr<RecorderSettings> Defaults() {
    auto settings = std::make_unique<RecorderSettings>();
    SetDefaults(*settings);
    return settings;
}

TEST(SettingDialog, CancelAsksOnlyWhenTheCopyDiffersFromThePublishedRecord) {
    SetLanguage(QStringLiteral("en"));
    CConfigBase config;
    {
        // Answering the discard question with no keeps the dialog open.
        PromptRecorder prompts(false);
        CDlgSetting dialog(config, nullptr);
        // Published on defaults: the check values were taken before the machine fix-up.
        EXPECT_TRUE(dialog.Changed());
        // -1 is a result no close sets, so finding it still -1 after reject proves the dialog
        // stayed open.
        dialog.setResult(-1);
        dialog.reject();
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.Last(), QStringLiteral("Are you sure you want to discard the settings?"));
        EXPECT_EQ(dialog.result(), -1);
        // What OK on the tray's settings dialog saves.
        ASSERT_TRUE(config.Save(dialog.Copy()));
    }
    {
        PromptRecorder prompts(false);
        CDlgSetting dialog(config, nullptr);
        EXPECT_FALSE(dialog.Changed());
        dialog.reject();
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        // Answering yes lets reject close the dialog even though the copy was edited.
        PromptRecorder prompts(true);
        CDlgSetting dialog(config, nullptr);
        // The copy is edited directly, so Changed compares it against the record saved above.
        SetText(dialog.Copy().CFG_AI[0].NAME, "changed");
        dialog.reject();
        EXPECT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    SetLanguage(QStringLiteral("ja"));
}

TEST(HttpDialog, PortsTheServerCannotUseAreRefused) {
    auto settings = Defaults();
    // A port another program listens on.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int taken = ntohs(address.sin_port);
    const int free = FreeLoopbackPort();
    {
        PromptRecorder prompts;
        CDlgHttp dialog(*settings, nullptr);
        // Empty and zero fail the range check, and the bound port fails the in-use check; each
        // accept must leave the result short of Accepted.
        for (const auto& [text, message] :
             {std::pair{QString(), "範囲外：Port"}, std::pair{QStringLiteral("0"), "範囲外：Port"},
              std::pair{QString::number(taken), "使用中のポート：Port"}}) {
            dialog.Port()->setText(text);
            dialog.accept();
            EXPECT_EQ(prompts.Last(), QString::fromUtf8(message)) << text.toStdString();
            EXPECT_NE(dialog.result(), QDialog::Accepted) << text.toStdString();
        }
        dialog.Port()->setText(QString::number(free));
        test::TypeText(dialog.Login(), QStringLiteral("new user"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    close(listener);
    EXPECT_EQ(settings->CFG_WEB.PORT, static_cast<uint32_t>(free));
    // Only the last seven characters are compared; the space typed in "new user" is not kept in
    // the stored login.
    EXPECT_EQ(TextOf(settings->CFG_WEB.LOGIN).substr(TextOf(settings->CFG_WEB.LOGIN).size() - 7),
              "newuser");
}

TEST(ConnectionDialog, OnlyTheRowsOfTheChosenCountAreCheckedAndStored) {
    SetLanguage(QStringLiteral("en"));
    auto settings = Defaults();
    settings->CFG_TYPE.COMM = CommType::Lan;
    settings->CFG_LAN.COUNT = 3;  // shown as "1"
    {
        CDlgConnection dialog(*settings, nullptr);
        EXPECT_EQ(dialog.UnitCount(), 1);
        // Choosing entry 1 enables rows 0 and 1 only and stores a count of 2; the COM port field
        // stays disabled for a LAN connection.
        dialog.Count()->Select(1);
        EXPECT_TRUE(dialog.Row(1).address->isEnabled());
        EXPECT_FALSE(dialog.Row(2).address->isEnabled());
        EXPECT_FALSE(dialog.ComPort()->isEnabled());
        dialog.Row(0).address->SetAddress("127.0.0.1");
        dialog.Row(1).address->SetAddress("127.0.0.2");
        // Row 2 is outside the chosen count, so its empty address never blocks accept.
        dialog.Row(2).address->SetAddress("");
        dialog.Row(1).port->setText(QString());

        PromptRecorder prompts;
        dialog.accept();
        EXPECT_EQ(prompts.Last(), QStringLiteral("PORT"));
        dialog.Row(1).port->setText(QStringLiteral("1502"));
        dialog.Row(1).address->Part(3)->clear();
        dialog.accept();
        EXPECT_EQ(prompts.Last(), QStringLiteral("IP Address"));
        dialog.Row(1).address->SetAddress("127.0.0.2");
        dialog.accept();
        // One box for the missing port and one for the missing address part; the final accept adds
        // none.
        EXPECT_EQ(prompts.boxes.size(), 2u);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings->CFG_LAN.COUNT, 2);
    EXPECT_STREQ(settings->CFG_LAN.TARGET[1].IPADR, "127.0.0.2");
    EXPECT_EQ(settings->CFG_LAN.TARGET[1].PORT, 1502);
    SetLanguage(QStringLiteral("ja"));
}

TEST(SettingCommand, OkSavesAndTheRunningEngineMovesItsWebServer) {
    CConfigBase config;
    auto settings = Defaults();
    settings->CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
    ASSERT_TRUE(config.Save(*settings));
    CPosixClock clock;
    TrayOptions options;
    options.makeEngine = test::LoopbackEngine(config, clock);
    CVantrelTrayWnd window(config, options);
    const auto newPort = static_cast<uint32_t>(FreeLoopbackPort());
    // The inner handler is registered before the HTTP button is clicked, so it is waiting when the
    // HTTP dialog opens modally inside the setting dialog.
    WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<CDlgSetting*>(modal);
        WhenModal([&](QWidget* http) {
            static_cast<CDlgHttp*>(http)->Port()->setText(QString::number(newPort));
            static_cast<CDlgHttp*>(http)->accept();
        });
        dialog->HttpButton()->click();
        dialog->accept();
    });
    window.OnCommand(kCmdSetting);
    EXPECT_EQ(config.Current()->CFG_WEB.PORT, newPort);
    // The saved file must hold the new port as text, not just the in-memory record.
    std::ifstream file(DataPath("config.xml"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(std::to_string(newPort)), std::string::npos);
    bool moved = false;
    // Up to 30 s: a safety net for a crowded ThreadSanitizer run, not a measure of the restart.
    for (int i = 0; i < 300 && !moved; ++i) {
        // Polls every 100 ms until the server answers on the new port or 300 tries pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        moved = AcceptsOnLoopback(static_cast<int32_t>(newPort));
    }
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace vantrel
