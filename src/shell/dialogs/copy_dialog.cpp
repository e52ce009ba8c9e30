/*
 * Implements the commit and focus-order steps shared by the settings pages, and CCopyDialog, which
 * edits a copy of the settings. The copy is made in the constructor and the pages are added next.
 * Finish then lays out the dialog and sets the focus order. accept commits page by page and copies
 * back only when every page accepts.
 */
#include "shell/dialogs/copy_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "shell/controls/normal_dialog.h"
#include "shell/dialogs/settings_copy.h"

namespace vantrel {

bool CFormPage::Commit() {
    if (const InvalidField invalid = controls_.FirstInvalid())
        return ReportInvalid(this, invalid);
    // Cross-field rules run only after every control holds a valid value, and an empty text means
    // all of them hold.
    const QString broken = CheckRules();
    if (!broken.isEmpty())
        return ReportInvalid(this, {nullptr, broken});
    // Store runs only after both checks pass, so a refused page writes nothing.
    Store();
    return true;
}

void CFormPage::AppendFocusOrder(std::vector<QWidget*>& order) const {
    // Pages on tabs that are not shown add nothing, so keyboard focus stays on the current tab.
    if (isVisibleTo(window()))
        controls_.AppendFocusOrder(order);
}

void CVisiblePages::AppendFocusOrder(std::vector<QWidget*>& order) const {
    for (const CSettingsPage* page : pages_)
        page->AppendFocusOrder(order);
}

CCopyDialog::CCopyDialog(RecorderSettings& working, QWidget* parent)
    : CNormalDialog(parent),
      working_(working),
      copy_(std::make_unique<RecorderSettings>()),
      tabs_(new CSelectTab(this)) {
    CopySettings(*copy_, working);
}

CCopyDialog::~CCopyDialog() = default;

void CCopyDialog::AddPage(CSettingsPage* page, const QString& title) {
    pages_.push_back(page);
    tabs_->addTab(page->Widget(), title);
}

void CCopyDialog::Finish() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons);
    Controls().AddOther(tabs_->tabBar());
    // Focus order is the tab bar, then the visible page, then the buttons, in the order they are
    // added here.
    focusPages_ = std::make_unique<CVisiblePages>(pages_);
    Controls().AddPage(focusPages_.get());
    Controls().AddOther(buttons);
}

void CCopyDialog::accept() {
    for (CSettingsPage* page : pages_) {
        // The page is brought to the front before it commits, so any refusal appears on the page
        // that caused it.
        tabs_->setCurrentWidget(page->Widget());
        if (!page->Commit())
            return;
    }
    // This line is reached only when every page committed.
    CopySettings(working_, *copy_);
    QDialog::accept();
}

}  // namespace vantrel
