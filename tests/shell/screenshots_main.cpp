// Renders the tray menu, the version box and the dialogs in both languages into PNG files for
// review: screenshots_main <output folder>. Run under an X server with a notification area
// (screenshots.sh) to include the tray icon and the desktop around it.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "config/config_base.h"
#include "engine/clock_source_posix.h"
#include "engine/sampling.h"
#include "io/lan_config.h"
#include "io/unit_information.h"
#include "loopback_engine.h"
#include "shell/controls/language.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_adjustment.h"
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
#include "shell/tray/vantrel_tray_wnd.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

// Runs the event loop in 20 ms steps; the default 300 ms gives 15 rounds, and with the integer
// division anything under 20 ms runs no round at all.
void Settle(int milliseconds = 300) {
    for (int i = 0; i < milliseconds / 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Saves name.png, then one picture per further tab as name_tabN.png, starting at index 1 because
// tab 0 is already in the first picture. Each tab widget found, nested ones included, is left on
// its last tab before the widget is hidden.
void Save(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    Settle();
    widget.grab().save(folder + '/' + name + QStringLiteral(".png"));
    // Every tab of a tabbed dialog as a picture of its own.
    const auto tabs = widget.findChildren<QTabWidget*>();
    for (QTabWidget* strip : tabs) {
        for (int i = 1; i < strip->count(); ++i) {
            strip->setCurrentIndex(i);
            Settle(100);
            widget.grab().save(folder + '/' + name + QStringLiteral("_tab%1.png").arg(i));
        }
    }
    widget.hide();
}

// grabWindow(0) takes the whole primary screen, so the tray icon and the desktop around it appear
// when an X server provides them.
void SaveScreen(const QString& folder, const QString& name) {
    Settle();
    QApplication::primaryScreen()->grabWindow(0).save(folder + '/' + name + QStringLiteral(".png"));
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    QApplication application(argc, argv);
    // The output folder argument is required; the program exits with 2 before any settings or
    // windows are created.
    if (argc < 2) {
        std::fputs("usage: shell_screenshots <output folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The engine's settings and files go to a temporary data folder that is removed on exit, so
    // the user's data is not touched.
    QTemporaryDir data;
    SetDataFolder((data.path() + '/').toStdString());

    CConfigBase config;
    RecorderSettings settings;
    SetDefaults(settings);
    settings.CFG_WEB.PORT = 0;
    config.Save(settings);
    CPosixClock clock;
    TrayOptions options;
    options.makeEngine = test::LoopbackEngine(config, clock);
    // A no-op URL handler, so that no browser is opened while rendering.
    options.openUrl = [](const QUrl&) {};
    CVantrelTrayWnd window(config, options);
    // Gives the window and its engine 1.5 s of event processing before the first picture.
    Settle(1500);

    UnitInformation unit;
    unit.modelCode = kModelSeldenN16;
    unit.version1 = 1;
    unit.version2 = 0;
    unit.version3 = 4;
    // Only the first table row holds a unit; the others stay value-initialised, so the version box
    // shows them empty.
    std::array<UnitInformation, kUnitTableSize> units{};
    units[0] = unit;

    // Japanese first, then English; every file name gets the language code as a suffix, such as
    // menu_ja.png.
    for (const char* code : {"ja", "en"}) {
        SetLanguage(QString::fromLatin1(code));
        const QString suffix = QStringLiteral("_") + QString::fromLatin1(code);
        const auto menu = window.BuildMenu();
        const QRect screen = QApplication::primaryScreen()->geometry();
        // Opens the menu 260 px left of the screen's right edge and 40 px from the top, near where
        // a tray menu would appear.
        menu->popup(QPoint(screen.right() - 260, 40));
        Settle();
        menu->grab().save(folder + QStringLiteral("/menu") + suffix + QStringLiteral(".png"));
        SaveScreen(folder, QStringLiteral("screen_menu") + suffix);
        menu->hide();

        CDlgVersion version(units, nullptr);
        Save(version, folder, QStringLiteral("version") + suffix);
        CDlgSetting setting(config, nullptr);
        Save(setting, folder, QStringLiteral("setting") + suffix);
        CDlgConnection connection(setting.Copy(), nullptr);
        Save(connection, folder, QStringLiteral("connection") + suffix);
        // Channels with zones in use and a function, so that the pages show them.
        RecorderSettings& shown = setting.Copy();
        shown.ALARM.AI[0].NUM = 3;
        shown.ALARM.OI[0].NUM = 2;
        shown.CFG_OI[0].TYPE = OiType::Add;
        CDlgChannel channel(shown, nullptr);
        Save(channel, folder, QStringLiteral("channel") + suffix);
        CDlgAlarmZone alarmZone(shown.ALARM.AI[0], shown.ALARM.AI[0].NUM, nullptr);
        Save(alarmZone, folder, QStringLiteral("alarm_zone") + suffix);
        // Both mask dialogs start from 0x1, with only the lowest bit set, so one checked entry
        // shows in each.
        uint32_t outputs = 0x1;
        CDlgMaskBits alarmOutput(MaskKind::AlarmOutput, outputs, nullptr);
        Save(alarmOutput, folder, QStringLiteral("alarm_output") + suffix);
        CDlgMaskBits resetOi(MaskKind::ResetOi, outputs, nullptr);
        Save(resetOi, folder, QStringLiteral("reset_function_value") + suffix);
        // Each OI function's own page with its defaults, numbered as the function list.
        for (int type = 0; type < static_cast<int>(OiFunctionChoices().size()); ++type) {
            const std::unique_ptr<CSubDialogChild> page(
                CreateOiFunctionPage(static_cast<OiType>(type), nullptr));
            page->Load(nullptr);
            Save(*page, folder,
                 QStringLiteral("oi_function_%1").arg(type, 2, 10, QLatin1Char('0')) + suffix);
        }
        CDlgTrend trend(setting.Copy(), nullptr);
        Save(trend, folder, QStringLiteral("trend") + suffix);
        CDlgReport report(setting.Copy(), nullptr);
        Save(report, folder, QStringLiteral("report") + suffix);
        CDlgHttp http(setting.Copy(), nullptr);
        Save(http, folder, QStringLiteral("http") + suffix);
        CDlgLanguage language(nullptr);
        Save(language, folder, QStringLiteral("language") + suffix);
        // Dereferences the tray's engine, which the loopback factory created when the window was
        // built.
        CDlgAdjustment adjustment(*window.Engine(), nullptr);
        Save(adjustment, folder, QStringLiteral("adjustment") + suffix);
        // Sample network values, so that every field of the wireless dialog shows something.
        LanConfig lan;
        lan.address = {192, 168, 1, 10};
        lan.mask = {255, 255, 255, 0};
        lan.gateway = {192, 168, 1, 1};
        lan.port = 502;
        lan.dhcpStart = {192, 168, 1, 100};
        lan.ssid = "vantrel-unit";
        CDlgWirelessLan wireless(lan, nullptr);
        Save(wireless, folder, QStringLiteral("wireless_lan") + suffix);
    }
    return 0;
}
