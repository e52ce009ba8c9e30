#pragma once

#include "config/recorder_settings.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

class CInputNumberUint;
class CInputString;

// Port, login and password of the web server; OK writes them into the working copy, and refuses a
// new port the web server could not listen on.
class CDlgHttp : public CNormalDialog {
  public:
    CDlgHttp(RecorderSettings& settings, QWidget* parent);

    CInputNumberUint* Port() const { return port_; }
    CInputString* Login() const { return login_; }
    CInputString* Password() const { return password_; }

  protected:
    QString CheckRules() override;
    bool Store() override;

  private:
    RecorderSettings& settings_;
    CInputNumberUint* port_;
    CInputString* login_;
    CInputString* password_;
};

}  // namespace vantrel
