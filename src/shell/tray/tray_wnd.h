#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

class QSystemTrayIcon;

namespace vantrel {

inline constexpr int kTrayIconId = 100;
inline constexpr int kTrayCallbackMessage = 32868;  // first application-private message + 100
inline constexpr int kTrayTipMaxChars = 127;

// Hidden window owning the notification-area icon. Where the desktop has no notification area it
// shows itself as a small window instead, taking the clicks the icon would take.
class CTrayWnd : public QWidget {
  public:
    enum class IconAction { Add, Modify, Delete };

    explicit CTrayWnd(QWidget* parent = nullptr);
    ~CTrayWnd() override;

    // Adds, modifies or deletes the icon; an icon given and different from the last one replaces
    // it; a tip given is cut to 127 characters.
    bool NotifyIcon(IconAction action, const QIcon* icon = nullptr, const QString* tip = nullptr);
    bool IconVisible() const;
    QString Tip() const { return tip_; }

  protected:
    virtual void OnTrayLeftClick() {}
    virtual void OnTrayRightClick() {}
    virtual void OnTrayDoubleClick() {}

    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QSystemTrayIcon* tray_ = nullptr;
    qint64 iconHandle_ = 0;
    QString tip_;
};

}  // namespace vantrel
