#pragma once

#include <QWidget>

#include "shell/controls/control_set.h"

namespace vantrel {

// A tab page of a dialog that edits its own copy of the settings.
class CSettingsPage : public CFocusPage {
  public:
    // Validates the page (reporting the first failure) and stores it into the dialog's copy.
    virtual bool Commit() = 0;
    virtual QWidget* Widget() = 0;
};

// A page of plain fields (no entry list).
class CFormPage : public QWidget, public CSettingsPage {
  public:
    using QWidget::QWidget;
    bool Commit() override;
    QWidget* Widget() override { return this; }
    void AppendFocusOrder(std::vector<QWidget*>& order) const override;
    CControlSet& Controls() { return controls_; }

  protected:
    // Cross-field rules: the first broken rule's message, or empty.
    virtual QString CheckRules() const { return {}; }
    virtual void Store() = 0;

  private:
    CControlSet controls_;
};

}  // namespace vantrel
