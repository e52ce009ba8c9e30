#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/tray/tray_wnd.h"

class QMenu;

namespace vantrel {

class CConfigBase;
class CSampling;

// Commands of the tray menus.
inline constexpr int kCmdView = 32779;
inline constexpr int kCmdSetting = 32775;
inline constexpr int kCmdAdjustment = 32782;
inline constexpr int kCmdWirelessLan = 32785;
inline constexpr int kCmdLanguage = 32777;
inline constexpr int kCmdVersion = 57664;
inline constexpr int kCmdClose = 57665;
// Commands of the dialogs' own menus pass the busy filter.
inline constexpr int kFirstPassingCommand = 110;
inline constexpr int kLastPassingCommand = 116;

inline constexpr int kMenuJapanese = 130;
inline constexpr int kMenuEnglish = 131;

// The right-click menu of a language (menu 131 English, 130 Japanese).
std::unique_ptr<QMenu> BuildTrayMenu(bool english);
// The action of a command in a tray menu, or null.
QAction* FindCommand(const QMenu& menu, int command);

// The browser address of the local web server, over HTTPS when https is set.
QUrl ViewUrl(uint32_t port, bool https = false);

// Menu enabling: no I/O replacement running and a real unit serving an AI channel (adjustment),
// or a unit taking a wireless LAN configuration.
bool AdjustmentAvailable(const CSampling* engine);
bool WirelessLanAvailable(const CSampling* engine);

struct TrayOptions {
    // Creates the engine when the window is created.
    std::function<std::unique_ptr<CSampling>()> makeEngine;
    // Opens an address in the browser; empty: the desktop's default browser.
    std::function<void(const QUrl&)> openUrl;
    // Whether the web server answers over HTTPS, and the SHA-256 fingerprint of its certificate,
    // shown in the menu so that a user can compare it with what the browser shows.
    bool https = false;
    std::string certificateFingerprint;
};

// The tray window of the recorder: owns the engine for as long as the icon exists and runs the
// tray commands, one at a time.
class CVantrelTrayWnd : public CTrayWnd {
  public:
    CVantrelTrayWnd(CConfigBase& config, TrayOptions options);
    ~CVantrelTrayWnd() override;

    // The command filter: commands 110..116 always pass; any other runs only when no tray command
    // is running. Returns false when the command was dropped.
    bool OnCommand(int command);
    // Writes "Close Vantrel", stops the engine and removes the icon; runs once.
    void Shutdown();

    // The right-click menu of the current language with the enabling rules applied.
    std::unique_ptr<QMenu> BuildMenu() const;

    void OnTrayLeftClick() override;
    void OnTrayRightClick() override;
    void OnTrayDoubleClick() override;

    bool Busy() const { return busy_ != 0; }
    QDialog* OpenDialog() const { return openDialog_; }
    CSampling* Engine() const { return engine_.get(); }

  private:
    void Dispatch(int command);
    void RunDialog(QDialog& dialog);
    void OnView();
    void OnSetting();
    void OnAdjustment();
    void OnWirelessLan();
    void OnLanguage();
    void OnVersion();
    void OnClose();

    CConfigBase& config_;
    TrayOptions options_;
    std::unique_ptr<CSampling> engine_;
    uint8_t busy_ = 0;
    QPointer<QDialog> openDialog_;
    bool shutDown_ = false;
};

}  // namespace vantrel
