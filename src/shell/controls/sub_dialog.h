#pragma once

#include <QWidget>

#include "config/recorder_settings.h"
#include "shell/controls/control_set.h"

namespace vantrel {

// Exchangeable page (an OI function's operands).
class CSubDialogChild : public QWidget, public CFocusPage {
  public:
    using QWidget::QWidget;
    // From the channel's operand block, or the page's defaults when given none.
    virtual void Load(const OiSettings* source) = 0;
    virtual void Save(OiSettings& target) const = 0;
    // The first failure of the page, or none.
    virtual InvalidField Validate() const { return controls_.FirstInvalid(); }

    void AppendFocusOrder(std::vector<QWidget*>& order) const override {
        controls_.AppendFocusOrder(order);
    }
    CControlSet& Controls() { return controls_; }

  protected:
    CControlSet controls_;
};

// Frame hosting one exchangeable page.
class CSubDialogParent : public QWidget, public CFocusPage {
  public:
    explicit CSubDialogParent(QWidget* parent = nullptr);
    // Replaces the hosted page (the frame takes ownership; null leaves it empty).
    void SetChild(CSubDialogChild* child);
    CSubDialogChild* Child() const { return child_; }
    void AppendFocusOrder(std::vector<QWidget*>& order) const override;

  private:
    CSubDialogChild* child_ = nullptr;
};

}  // namespace vantrel
