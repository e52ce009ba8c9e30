#pragma once

#include <memory>
#include <vector>

#include "config/recorder_settings.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/settings_page.h"

namespace vantrel {

// A tabbed dialog that edits a second copy of the working copy page by page and writes it back
// only on OK; Cancel drops it.
class CCopyDialog : public CNormalDialog {
  public:
    CCopyDialog(RecorderSettings& working, QWidget* parent);
    ~CCopyDialog() override;

    // Commits every page in tab order (the first refusal shows its page and keeps the dialog
    // open), then copies the dialog's copy back.
    void accept() override;

    CSelectTab* Tabs() const { return tabs_; }
    RecorderSettings& Edited() { return *copy_; }

  protected:
    void AddPage(CSettingsPage* page, const QString& title);
    // Lays out the tabs and the OK and Cancel buttons; call after the pages were added.
    void Finish();

  private:
    RecorderSettings& working_;
    std::unique_ptr<RecorderSettings> copy_;
    CSelectTab* tabs_;
    std::vector<CSettingsPage*> pages_;
    std::unique_ptr<CFocusPage> focusPages_;
};

// Focus-order adapter for the visible page of a tab strip.
class CVisiblePages : public CFocusPage {
  public:
    explicit CVisiblePages(const std::vector<CSettingsPage*>& pages) : pages_(pages) {}
    void AppendFocusOrder(std::vector<QWidget*>& order) const override;

  private:
    const std::vector<CSettingsPage*>& pages_;
};

}  // namespace vantrel
