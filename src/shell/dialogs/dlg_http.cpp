#include "shell/dialogs/dlg_http.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "config/config_schema.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {
constexpr uint32_t kPortFallback = 80;  // HTTP's standard port
const Text kPortLabel{"ポート番号", "Port"};
const Text kLoginLabel{"ログイン名", "Login"};
const Text kPasswordLabel{"パスワード", "Password"};
}  // namespace

CDlgHttp::CDlgHttp(RecorderSettings& settings, QWidget* parent)
    : CNormalDialog(parent),
      settings_(settings),
      port_(new CInputNumberUint(this)),
      login_(new CInputString(this, CharClass::Http)),
      password_(new CInputString(this, CharClass::Http)) {
    setWindowTitle(QStringLiteral("HTTP"));
    port_->SetRange(schema::kWebPort, kPortFallback);
    port_->SetValue(settings.CFG_WEB.PORT);
    port_->SetMessage(kHttpPortMessage);
    for (CInputString* field : {login_, password_}) {
        field->SetMaxLength(kWebTextLength);
        field->SetByteCapacity(kWebTextLength + 1);
    }
    login_->SetMessage(kLoginLabel);
    login_->SetField(settings.CFG_WEB.LOGIN);
    password_->SetMessage(kPasswordLabel);
    password_->SetField(settings.CFG_WEB.PASSWORD);
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(this);
    form->addRow(Label(kPortLabel), port_);
    form->addRow(Label(kLoginLabel), login_);
    form->addRow(Label(kPasswordLabel), password_);
    auto* buttons = MakeOkCancel(this);
    form->addRow(buttons);
    Controls().AddNumber(port_);
    Controls().AddText(login_);
    Controls().AddText(password_);
    Controls().AddOther(buttons);
}

bool CDlgHttp::Store() {
    settings_.CFG_WEB.PORT = port_->Value();
    return login_->GetField(settings_.CFG_WEB.LOGIN) &&
           password_->GetField(settings_.CFG_WEB.PASSWORD);
}

}  // namespace vantrel
