#pragma once

#include <QDialog>

class QRadioButton;

namespace vantrel {

// Chooses the language; OK stores it in the profile and switches at once for dialogs opened
// afterwards.
class CDlgLanguage : public QDialog {
  public:
    explicit CDlgLanguage(QWidget* parent);
    void accept() override;
    QRadioButton* Japanese() const { return japanese_; }
    QRadioButton* English() const { return english_; }

  private:
    QRadioButton* japanese_;
    QRadioButton* english_;
};

}  // namespace vantrel
