/*
 * Implements the tray window's menu and commands. A right click builds a fresh menu in the current
 * language, enabling Adjustment and Wireless LAN only when the engine can serve them. The chosen
 * action's command number goes through OnCommand, which lets at most one guarded command run at a
 * time. Dialogs run modally through RunDialog so a left click can bring the open one forward.
 * Shutdown stops the engine and removes the icon once, whichever of the destructor, quit or
 * session-end signals comes first.
 */
#include "shell/tray/vantrel_tray_wnd.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QStyle>
#include <array>

#include "config/config_base.h"
#include "engine/sampling.h"
#include "io/lan_config.h"
#include "io/unit_information.h"
#include "shell/controls/language.h"
#include "shell/controls/prompts.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_adjustment.h"
#include "shell/dialogs/dlg_language.h"
#include "shell/dialogs/dlg_setting.h"
#include "shell/dialogs/dlg_version.h"
#include "shell/dialogs/dlg_wireless_lan.h"
#include "storage/log.h"

namespace vantrel {

namespace {

constexpr uint32_t kDefaultHttpPort = 80;
constexpr uint32_t kDefaultHttpsPort = 443;
const char* const kTrayTip = "Vantrel";

struct MenuEntry {
    int command;
    Text text;
};

// Menu order; each entry's command number is stored in its action's data so the chosen action can
// be dispatched.
constexpr std::array<MenuEntry, 6> kMenuEntries{{
    {kCmdView, {"表示(&V)", "View(&V)"}},
    {kCmdSetting, {"設定(&C)", "Setting(&C)"}},
    {kCmdAdjustment, {"調整(&D)", "Adjustment(&D)"}},
    {kCmdWirelessLan, {"無線LAN設定(&W)", "Wireless LAN Setting(&W)"}},
    {kCmdLanguage, {"Language(&L)", "Language(&L)"}},
    {kCmdVersion, {"バージョン情報(&A)...", "Version(&A)..."}},
}};
constexpr MenuEntry kCloseEntry{kCmdClose, {"終了(&X)", "Close(&X)"}};
// Label of the disabled entry under View that shows the HTTPS certificate's fingerprint.
constexpr Text kFingerprintLabel{"証明書 SHA-256: ", "Certificate SHA-256: "};

QAction* AddCommand(QMenu& menu, const MenuEntry& entry, bool english) {
    // Each label holds an accelerator after '&'.
    QAction* action = menu.addAction(QString::fromUtf8(english ? entry.text.en : entry.text.ja));
    action->setData(entry.command);
    return action;
}

}  // namespace

std::unique_ptr<QMenu> BuildTrayMenu(bool english) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("menu%1").arg(english ? kMenuEnglish : kMenuJapanese));
    for (const MenuEntry& entry : kMenuEntries)
        AddCommand(*menu, entry, english);
    menu->addSeparator();
    AddCommand(*menu, kCloseEntry, english);
    return menu;
}

QAction* FindCommand(const QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        // Separators are skipped, so only command actions can match.
        if (!action->isSeparator() && action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

QUrl ViewUrl(uint32_t port, bool https) {
    const QString scheme = https ? QStringLiteral("https") : QStringLiteral("http");
    if (port == (https ? kDefaultHttpsPort : kDefaultHttpPort))
        return QUrl(QStringLiteral("%1://127.0.0.1/index.html").arg(scheme));
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/index.html").arg(scheme).arg(port));
}

bool AdjustmentAvailable(const CSampling* engine) {
    // A missing engine or one that is swapping offers no adjustment.
    if (engine == nullptr || engine->Swapping())
        return false;
    const std::shared_ptr<CIo> io = engine->Io();
    if (io == nullptr)
        return false;
    // Available as soon as any AI channel has a unit present.
    for (int32_t channel = 0; channel < kAiCount; ++channel) {
        if (io->IsUnitPresent(channel))
            return true;
    }
    return false;
}

bool WirelessLanAvailable(const CSampling* engine) {
    if (engine == nullptr || engine->Swapping())
        return false;
    const std::shared_ptr<CIo> io = engine->Io();
    return io != nullptr && io->WirelessLanCapable();
}

CVantrelTrayWnd::CVantrelTrayWnd(CConfigBase& config, TrayOptions options)
    : config_(config), options_(std::move(options)) {
    // Falls back to the style's computer icon when the application has no window icon.
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_ComputerIcon)
                           : QApplication::windowIcon();
    const QString tip = QString::fromLatin1(kTrayTip);
    NotifyIcon(IconAction::Add, &icon, &tip);
    Log("Start Vantrel");
    // The engine exists only when a factory was given; every engine command checks for it.
    if (options_.makeEngine)
        engine_ = options_.makeEngine();
    // Both the session-end request and normal quit run Shutdown, which guards itself against
    // running twice.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { Shutdown(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Shutdown(); });
}

CVantrelTrayWnd::~CVantrelTrayWnd() {
    Shutdown();
}

void CVantrelTrayWnd::Shutdown() {
    if (shutDown_)
        return;
    // Set first, so later calls from the destructor or the other signal return at once.
    shutDown_ = true;
    Log("Close Vantrel");
    // The engine stops before the icon is removed.
    engine_.reset();
    NotifyIcon(IconAction::Delete);
}

bool CVantrelTrayWnd::OnCommand(int command) {
    // Commands in the passing range bypass the busy guard and may run even while another command's
    // dialog is open.
    if (command >= kFirstPassingCommand && command <= kLastPassingCommand) {
        Dispatch(command);
        return true;
    }
    // Refuses a second guarded command while one is running, for example from a click handled
    // inside an open dialog's event loop.
    if (busy_ != 0)
        return false;
    busy_ = 1;
    Dispatch(command);
    busy_ = 0;
    return true;
}

void CVantrelTrayWnd::Dispatch(int command) {
    switch (command) {
        case kCmdView:
            OnView();
            break;
        case kCmdSetting:
            OnSetting();
            break;
        case kCmdAdjustment:
            OnAdjustment();
            break;
        case kCmdWirelessLan:
            OnWirelessLan();
            break;
        case kCmdLanguage:
            OnLanguage();
            break;
        case kCmdVersion:
            OnVersion();
            break;
        case kCmdClose:
            OnClose();
            break;
        default:
            break;
    }
}

std::unique_ptr<QMenu> CVantrelTrayWnd::BuildMenu() const {
    auto menu = BuildTrayMenu(IsEnglish());
    // Both actions always exist, since BuildTrayMenu adds every entry in kMenuEntries.
    FindCommand(*menu, kCmdAdjustment)->setEnabled(AdjustmentAvailable(engine_.get()));
    FindCommand(*menu, kCmdWirelessLan)->setEnabled(WirelessLanAvailable(engine_.get()));
    if (options_.https && !options_.certificateFingerprint.empty()) {
        auto* fingerprint = new QAction(
            Tr(kFingerprintLabel) + QString::fromStdString(options_.certificateFingerprint),
            menu.get());
        fingerprint->setEnabled(false);
        // Inserted before Setting, so the disabled fingerprint line sits directly below View.
        menu->insertAction(FindCommand(*menu, kCmdSetting), fingerprint);
    }
    return menu;
}

void CVantrelTrayWnd::OnTrayLeftClick() {
    if (openDialog_) {
        openDialog_->raise();
        openDialog_->activateWindow();
    }
}

void CVantrelTrayWnd::OnTrayRightClick() {
    // While a command runs, a right click brings its dialog forward instead of opening a second
    // menu.
    if (busy_ != 0) {
        OnTrayLeftClick();
        return;
    }
    const auto menu = BuildMenu();
    activateWindow();
    const QAction* chosen = menu->exec(QCursor::pos());
    // Null when the menu is dismissed without a choice.
    if (chosen)
        OnCommand(chosen->data().toInt());
}

void CVantrelTrayWnd::OnTrayDoubleClick() {
    // Goes through OnCommand, so it is refused while another guarded command runs.
    OnCommand(kCmdVersion);
}

void CVantrelTrayWnd::RunDialog(QDialog& dialog) {
    // Remembered only for the duration of exec, so left clicks can raise it.
    openDialog_ = &dialog;
    dialog.exec();
    openDialog_ = nullptr;
}

void CVantrelTrayWnd::OnView() {
    // The port comes from the configuration in use at the time of the click.
    const QUrl url = ViewUrl(config_.Current()->CFG_WEB.PORT, options_.https);
    // A supplied opener replaces the desktop's default browser.
    if (options_.openUrl) {
        options_.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

void CVantrelTrayWnd::OnSetting() {
    CDlgSetting dialog(config_, nullptr);
    RunDialog(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    // Only an accepted dialog's copy is saved; a failed save shows the reason under the error
    // text.
    const ConfigSaveResult saved = config_.Save(dialog.Copy());
    if (!saved) {
        Prompt(nullptr, PromptKind::Error,
               Tr(kErrorText) + QLatin1Char('\n') + QString::fromStdString(saved.reason));
    }
}

void CVantrelTrayWnd::OnAdjustment() {
    // Checked again because the engine's state may have changed since the menu was built.
    if (!engine_ || !AdjustmentAvailable(engine_.get()))
        return;
    CDlgAdjustment dialog(*engine_, nullptr);
    RunDialog(dialog);
}

void CVantrelTrayWnd::OnWirelessLan() {
    if (!engine_ || !WirelessLanAvailable(engine_.get()))
        return;
    std::array<uint8_t, kLanConfigBytes> block{};
    if (!engine_->ReadLanConfig(block)) {
        Prompt(nullptr, PromptKind::Error, kErrorText);
        return;
    }
    // The raw block is decoded for the dialog; the same buffer is reused when encoding the result.
    CDlgWirelessLan dialog(DecodeLanBlock(LanBlockFromBuffer(block)), nullptr);
    RunDialog(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    LanBlockToBuffer(EncodeLanBlock(dialog.Config()), block);
    if (!engine_->WriteLanConfig(block)) {
        Prompt(nullptr, PromptKind::Error, kErrorText);
        return;
    }
    // Shown only after a successful write.
    Prompt(nullptr, PromptKind::Information, kRestartNotice);
}

void CVantrelTrayWnd::OnLanguage() {
    CDlgLanguage dialog(nullptr);
    RunDialog(dialog);
}

void CVantrelTrayWnd::OnVersion() {
    std::array<UnitInformation, kUnitTableSize> units;
    for (int32_t i = 0; i < kUnitTableSize; ++i)
        units[i] = UnitTableEntry(i);
    CDlgVersion dialog(units, nullptr);
    RunDialog(dialog);
}

void CVantrelTrayWnd::OnClose() {
    if (!Prompt(nullptr, PromptKind::Question, kCloseQuestion))
        return;
    // Queued, so Shutdown and quit run after the current command returns and `busy_` has been
    // cleared.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Shutdown();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

}  // namespace vantrel
