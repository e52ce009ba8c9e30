/*
 * Hosts one exchangeable page at a time in a margin-free layout. It deletes the page it replaces
 * and hands its focus order to the current page.
 */
#include "shell/controls/sub_dialog.h"

#include <QVBoxLayout>

namespace vantrel {

CSubDialogParent::CSubDialogParent(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CSubDialogParent::SetChild(CSubDialogChild* child) {
    // Deleting the old page also takes it out of the layout.
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(this);
        layout()->addWidget(child_);
        child_->show();
    }
}

void CSubDialogParent::AppendFocusOrder(std::vector<QWidget*>& order) const {
    if (child_)
        child_->AppendFocusOrder(order);
}

}  // namespace vantrel
