/*
 * Shows one entry of a list at a time. Selecting another row commits the current page first and,
 * when that fails, puts the selection back. The list's context menu copies or pastes whole
 * entries. current_ is the entry the fields show, and reverting_ stops the reselection from
 * re-entering OnRowChanged.
 */
#include "shell/controls/tab_dialog.h"

#include <QHBoxLayout>

#include "shell/controls/copy_paste.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

CTabDialog::CTabDialog(int count, QWidget* parent)
    : QWidget(parent), list_(new CSelectList(count, this)), body_(new QWidget(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(body_, 1);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Fires for clicks, keys and SelectEntry alike.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { OnRowChanged(row); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        CCopyPaste menu(this);
        // Show returns the chosen command, and HandleCommand checks it again against the current
        // state.
        HandleCommand(menu.Show(list_->viewport()->mapToGlobal(at), CanCopy(), CanPaste()));
    });
}

void CTabDialog::Start() {
    current_ = 0;
    LoadEntry(0);
}

InvalidField CTabDialog::FirstFailure() const {
    if (InvalidField invalid = controls_.FirstInvalid())
        return invalid;
    const QString broken = CheckRules();
    // A cross-field failure points at the entry list, so the focus goes there.
    if (!broken.isEmpty())
        return {list_, broken};
    return {};
}

bool CTabDialog::Commit() {
    if (const InvalidField invalid = FirstFailure())
        return ReportInvalid(this, invalid);
    SaveEntry(current_);
    return true;
}

bool CTabDialog::SelectEntry(int entry) {
    list_->setCurrentRow(entry);
    // OnRowChanged runs inside setCurrentRow, so current_ has already moved, or stayed, when it is
    // compared here.
    return current_ == entry;
}

void CTabDialog::OnRowChanged(int row) {
    // Row -1 comes from an emptied list, and the same row leaves nothing to switch.
    if (reverting_ || row < 0 || row == current_)
        return;
    // Commit has already shown the failure, so the selection only goes back.
    if (!Commit()) {
        reverting_ = true;
        list_->setCurrentRow(current_);
        reverting_ = false;
        return;
    }
    current_ = row;
    LoadEntry(row);
}

void CTabDialog::HandleCommand(int command) {
    if (command == kCommandCopy && CanCopy()) {
        // Saves first, so the copy takes what the fields show rather than what was last stored.
        SaveEntry(current_);
        CopyEntry(current_);
        hasClip_ = true;
    } else if (command == kCommandPaste && hasClip_) {
        PasteEntry(current_);
        // Reloads so the fields show the pasted values.
        LoadEntry(current_);
    }
}

void CTabDialog::PrepareMenu(CCopyPaste& menu) const {
    menu.Prepare(CanCopy(), CanPaste());
}

void CTabDialog::AppendFocusOrder(std::vector<QWidget*>& order) const {
    // A page not visible in its window takes no part in the Tab order.
    if (!isVisibleTo(window()))
        return;
    order.push_back(list_);
    controls_.AppendFocusOrder(order);
}

}  // namespace vantrel
