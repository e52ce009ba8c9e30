/*
 * Two-entry context menu whose actions carry the copy and paste command numbers as their data;
 * Show turns the chosen action back into that number.
 */
#include "shell/controls/copy_paste.h"

#include "shell/controls/shell_text.h"

namespace vantrel {

CCopyPaste::CCopyPaste(QWidget* parent) : QMenu(parent) {
    copy_ = addAction(Tr(kCopyText));
    copy_->setData(kCommandCopy);
    paste_ = addAction(Tr(kPasteText));
    paste_->setData(kCommandPaste);
}

void CCopyPaste::Prepare(bool canCopy, bool canPaste) {
    copy_->setEnabled(canCopy);
    paste_->setEnabled(canPaste);
}

int CCopyPaste::Show(const QPoint& at, bool canCopy, bool canPaste) {
    Prepare(canCopy, canPaste);
    const QAction* chosen = exec(at);
    // A menu closed without a choice makes exec return null, hence 0.
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace vantrel
