/*
 * Edits the web server's port, login and password over the working copy: the constructor loads
 * each control from CFG_WEB and registers it with the dialog's controls, CheckRules vets the typed
 * port, and Store writes the three values back.
 */
#include "shell/dialogs/dlg_http.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "api/web_port_check.h"
#include "config/config_schema.h"
#include "settings_rules/field_texts.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

CDlgHttp::CDlgHttp(RecorderSettings& settings, QWidget* parent)
    : CNormalDialog(parent),
      settings_(settings),
      port_(new CInputNumberUint(this)),
      login_(new CInputString(this, CharClass::Http)),
      password_(new CInputString(this, CharClass::Http)) {
    setWindowTitle(QStringLiteral("HTTP"));
    port_->SetRule(field_rules::kWebPort);
    port_->SetValue(settings.CFG_WEB.PORT);
    port_->SetMessage(kHttpPortMessage);
    login_->SetRule(field_rules::kWebLoginText);
    password_->SetRule(field_rules::kWebText);
    login_->SetMessage(kHttpLoginMessage);
    login_->SetField(settings.CFG_WEB.LOGIN);
    password_->SetMessage(kHttpPasswordMessage);
    password_->SetField(settings.CFG_WEB.PASSWORD);
    // Only the display is masked; SetField and GetField move the password the same way as the
    // login.
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout(this);
    form->addRow(Label(LabelOf("CFG_WEB.PORT")), port_);
    form->addRow(Label(LabelOf("CFG_WEB.LOGIN")), login_);
    form->addRow(Label(LabelOf("CFG_WEB.PASSWORD")), password_);
    auto* buttons = MakeOkCancel(this);
    form->addRow(buttons);
    Controls().AddNumber(port_);
    Controls().AddText(login_);
    Controls().AddText(password_);
    Controls().AddOther(buttons);
}

QString CDlgHttp::CheckRules() {
    // The stored port and the typed one both go to NewWebPortFault; a set FaultResult yields its
    // message, and the empty string returned otherwise means the port passes.
    if (const FaultResult fault =
            NewWebPortFault(settings_.CFG_WEB.PORT, port_->Value(), DialogLanguage()))
        return QString::fromStdString(fault->message);
    return {};
}

bool CDlgHttp::Store() {
    // The port is written unconditionally, while the result depends only on the text fields;
    // because && stops at the first false, a failed login write leaves the password unwritten.
    settings_.CFG_WEB.PORT = port_->Value();
    return login_->GetField(settings_.CFG_WEB.LOGIN) &&
           password_->GetField(settings_.CFG_WEB.PASSWORD);
}

}  // namespace vantrel
