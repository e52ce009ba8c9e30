/*
 * Offers Japanese and English as two radio buttons, checks the one matching the current language,
 * and on OK stores "en" or "ja" before closing through QDialog::accept.
 */
#include "shell/dialogs/dlg_language.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/controls/language.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

CDlgLanguage::CDlgLanguage(QWidget* parent)
    : QDialog(parent),
      japanese_(new QRadioButton(QStringLiteral("日本語"), this)),
      english_(new QRadioButton(QStringLiteral("English"), this)) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Language"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(japanese_);
    layout->addWidget(english_);
    (IsEnglish() ? english_ : japanese_)->setChecked(true);
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons);
    setMinimumWidth(220);
}

void CDlgLanguage::accept() {
    StoreLanguage(english_->isChecked() ? QStringLiteral("en") : QStringLiteral("ja"));
    QDialog::accept();
}

}  // namespace vantrel
