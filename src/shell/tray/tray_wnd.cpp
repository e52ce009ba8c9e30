/*
 * Wraps a notification-area icon in a widget that forwards the icon's left, right and double
 * clicks to virtual hooks. When the desktop has no system tray, the widget becomes a small
 * labelled window, and its own mouse events call the same hooks. NotifyIcon sets the icon and tip
 * on both the widget and the tray icon and shows or hides whichever of the two exists.
 */
#include "shell/tray/tray_wnd.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace vantrel {

CTrayWnd::CTrayWnd(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TrayWnd"));
    // Decided once at construction; `tray_` stays null for the widget's whole life if no tray is
    // available.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Any other activation reason, such as a middle click, is ignored.
                    switch (reason) {
                        case QSystemTrayIcon::Trigger:
                            OnTrayLeftClick();
                            break;
                        case QSystemTrayIcon::Context:
                            OnTrayRightClick();
                            break;
                        case QSystemTrayIcon::DoubleClick:
                            OnTrayDoubleClick();
                            break;
                        default:
                            break;
                    }
                });
    } else {
        // No notification area: a small window stands in for the icon.
        setWindowFlags(Qt::Window);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Vantrel"), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        setMinimumSize(160, 48);
    }
}

CTrayWnd::~CTrayWnd() = default;

bool CTrayWnd::NotifyIcon(IconAction action, const QIcon* icon, const QString* tip) {
    // The cache key identifies the icon; an unchanged icon is not set again. The handle starts at
    // 0, so the first icon given is always applied.
    if (icon && icon->cacheKey() != iconHandle_) {
        iconHandle_ = icon->cacheKey();
        setWindowIcon(*icon);
        if (tray_)
            tray_->setIcon(*icon);
    }
    if (tip) {
        // Cut to kTrayTipMaxChars, so a 200-character tip keeps its first 127 characters.
        tip_ = tip->left(kTrayTipMaxChars);
        setWindowTitle(tip_);
        if (tray_)
            tray_->setToolTip(tip_);
    }
    // Add and Modify both show the icon; only Delete hides it.
    const bool visible = action != IconAction::Delete;
    if (tray_) {
        tray_->setVisible(visible);
    } else {
        setVisible(visible);
    }
    return true;
}

bool CTrayWnd::IconVisible() const {
    return tray_ ? tray_->isVisible() : isVisible();
}

void CTrayWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnTrayLeftClick();
    // Checked separately from the left button, so each release calls at most one hook.
    if (event->button() == Qt::RightButton)
        OnTrayRightClick();
}

void CTrayWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnTrayDoubleClick();
}

}  // namespace vantrel
