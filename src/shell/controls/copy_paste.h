#pragma once

#include <QMenu>

namespace vantrel {

inline constexpr int kCommandCopy = 110;
inline constexpr int kCommandPaste = 111;

// Context menu of a page's channel list with "Copy" and "Paste".
class CCopyPaste : public QMenu {
  public:
    explicit CCopyPaste(QWidget* parent = nullptr);
    // Enables the two entries.
    void Prepare(bool canCopy, bool canPaste);
    // Shows the menu at a screen point; the chosen command, or 0.
    int Show(const QPoint& at, bool canCopy, bool canPaste);

    QAction* CopyAction() const { return copy_; }
    QAction* PasteAction() const { return paste_; }

  private:
    QAction* copy_;
    QAction* paste_;
};

}  // namespace vantrel
