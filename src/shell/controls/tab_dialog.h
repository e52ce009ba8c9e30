#pragma once

#include <QWidget>

#include "shell/controls/control_set.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/settings_page.h"

class QHBoxLayout;

namespace vantrel {

class CCopyPaste;

// Page of a tabbed dialog that edits one entry of a list (channel, pen, report channel) at a
// time. Selecting another entry validates the page first and saves it into the dialog's copy;
// the list's context menu copies and pastes whole entries.
class CTabDialog : public QWidget, public CSettingsPage {
  public:
    // `count` entries; the page's fields go into Body().
    CTabDialog(int count, QWidget* parent = nullptr);

    // Loads the first entry; call once the fields exist.
    void Start();
    // Validates the page (reporting the first failure) and saves the current entry.
    bool Commit() override;
    QWidget* Widget() override { return this; }
    // Selects an entry as the user would; false when the page refused to leave its entry.
    bool SelectEntry(int entry);
    int Current() const { return current_; }
    // Context-menu commands kCommandCopy and kCommandPaste.
    void HandleCommand(int command);
    bool CanCopy() const { return !FirstFailure(); }
    bool CanPaste() const { return hasClip_; }
    // Shows the context menu's entries enabled as they would be now.
    void PrepareMenu(CCopyPaste& menu) const;

    CSelectList* List() const { return list_; }
    CControlSet& Controls() { return controls_; }
    void AppendFocusOrder(std::vector<QWidget*>& order) const override;

  protected:
    QWidget* Body() const { return body_; }
    virtual void LoadEntry(int entry) = 0;
    // Stores the fields into the entry; called only on a valid page.
    virtual void SaveEntry(int entry) = 0;
    // Cross-field rules of the page: the first broken rule's message, or empty.
    virtual QString CheckRules() const { return {}; }
    virtual void CopyEntry(int entry) = 0;
    virtual void PasteEntry(int entry) = 0;

  private:
    InvalidField FirstFailure() const;
    void OnRowChanged(int row);

    CSelectList* list_;
    QWidget* body_;
    CControlSet controls_;
    int current_ = 0;
    bool hasClip_ = false;
    bool reverting_ = false;
};

}  // namespace vantrel
