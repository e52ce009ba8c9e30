#pragma once

#include <QDialog>

#include "shell/controls/control_set.h"

class QDialogButtonBox;
class QLabel;

namespace vantrel {

struct Text;

// Modal dialog that registers its controls, validates them in a fixed order and moves the focus
// with Tab and Shift+Tab through its enabled controls, entering and leaving nested pages.
class CNormalDialog : public QDialog {
  public:
    explicit CNormalDialog(QWidget* parent = nullptr);

    // Field checks, then the dialog's own rules; the first failure is shown in an error box.
    bool Validate();
    CControlSet& Controls() { return controls_; }

    void accept() override;

  protected:
    // Cross-field rules: the message of the first broken rule, or empty.
    virtual QString CheckRules() { return {}; }
    // Stores the fields after a successful validation; false keeps the dialog open.
    virtual bool Store() { return true; }

    bool focusNextPrevChild(bool next) override;

    void SetCaption(const Text& caption);
    QLabel* Label(const Text& text);

  private:
    CControlSet controls_;
};

// A label with a text in the current language.
QLabel* MakeLabel(QWidget* parent, const Text& text);

// "OK" and "Cancel" wired to the dialog's accept and reject; the caller places them.
QDialogButtonBox* MakeOkCancel(QDialog* dialog);

// The message and field of a failed check shown in an error box; returns false.
bool ReportInvalid(QWidget* parent, const InvalidField& invalid);

}  // namespace vantrel
