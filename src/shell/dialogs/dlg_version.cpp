/*
 * Builds the About box: an icon and the program's version line on top, one label per unit-table
 * entry below, and an OK button that accepts the dialog.
 */
#include "shell/dialogs/dlg_version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/controls/language.h"
#include "shell/controls/shell_text.h"
#include "vantrel_version.h"

namespace vantrel {

QString VersionLine() {
    // The length is passed explicitly, so the version text needs no terminating NUL.
    return QString::fromUtf8(kVersionText.data(), static_cast<qsizetype>(kVersionText.size()));
}

CDlgVersion::CDlgVersion(const std::array<UnitInformation, kUnitTableSize>& units, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dialog100"));
    // Drops the title-bar context help button, which this box has no use for.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(Tr({"バージョン情報", "About Vantrel"}));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    top->addWidget(icon);
    version_ = new QLabel(VersionLine(), this);
    top->addWidget(version_, 1);
    layout->addLayout(top);
    // One label for each of the kUnitTableSize entries; units_ keeps every pointer so UnitLabel
    // can return it.
    for (int i = 0; i < kUnitTableSize; ++i) {
        units_[i] = new QLabel(QString::fromStdString(UnitAboutText(units[i])), this);
        layout->addWidget(units_[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

}  // namespace vantrel
