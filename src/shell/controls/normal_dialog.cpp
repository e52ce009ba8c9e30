/*
 * Base behaviour for modal settings dialogs. OK runs Validate and then Store, and closes only when
 * both succeed. Failures go through ReportInvalid, which shows an error prompt and focuses the
 * failing field. Tab order comes from the registered controls, with Qt's own chain as the
 * fallback.
 */
#include "shell/controls/normal_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "shell/controls/prompts.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

CNormalDialog::CNormalDialog(QWidget* parent) : QDialog(parent) {
    // Removes the title bar's context-help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool ReportInvalid(QWidget* parent, const InvalidField& invalid) {
    Prompt(parent, PromptKind::Error, invalid.message);
    if (invalid.field)
        invalid.field->setFocus();
    // Always false, so callers can return its result directly as the failed check.
    return false;
}

bool CNormalDialog::Validate() {
    if (const InvalidField invalid = controls_.FirstInvalid())
        return ReportInvalid(this, invalid);
    const QString broken = CheckRules();
    if (!broken.isEmpty())
        return ReportInvalid(this, {nullptr, broken});
    return true;
}

void CNormalDialog::accept() {
    // Store runs only once Validate has passed.
    if (Validate() && Store())
        QDialog::accept();
}

bool CNormalDialog::focusNextPrevChild(bool next) {
    std::vector<QWidget*> order;
    controls_.AppendFocusOrder(order);
    // Qt's default focus chain is used only when MoveFocus did not move the focus.
    return MoveFocus(order, next) || QDialog::focusNextPrevChild(next);
}

void CNormalDialog::SetCaption(const Text& caption) {
    setWindowTitle(Tr(caption));
}

QLabel* MakeLabel(QWidget* parent, const Text& text) {
    return new QLabel(Tr(text), parent);
}

QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Qt's own button words come in English unless its translations are installed.
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr(kCancelText));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel* CNormalDialog::Label(const Text& text) {
    return MakeLabel(this, text);
}

}  // namespace vantrel
