#pragma once

#include <array>

#include "shell/controls/tab_dialog.h"
#include "shell/dialogs/copy_dialog.h"

class QCheckBox;

namespace vantrel {

class CAiPage;
class CColorSelect;
class COiPage;
class CInputNumberUint;
class CInputString;

// Name, comment and invert of a DI or DO channel, and the per-state fields.
struct StateFields {
    CInputString* disp = nullptr;
    CColorSelect* color = nullptr;
    CInputNumberUint* delay = nullptr;  // DI only
    CInputString* message = nullptr;    // DI only
    QCheckBox* trigger = nullptr;       // DI only
    uint32_t resetOi = 0;               // DI only: edited by the reset dialog
};

// DI or DO page of the channel dialog.
class CSwitchPage : public CTabDialog {
  public:
    CSwitchPage(bool digitalInput, RecorderSettings& settings, QWidget* parent);
    CInputString* Name() const { return name_; }
    CInputString* Comment() const { return comment_; }
    const StateFields& State(int state) const { return states_[state]; }  // 0 OFF, 1 ON

  protected:
    void LoadEntry(int entry) override;
    void SaveEntry(int entry) override;
    void CopyEntry(int entry) override;
    void PasteEntry(int entry) override;

  private:
    bool input_;
    RecorderSettings& settings_;
    DiSettings diClip_{};
    std::array<DiZoneSettings, kStateCount> diZoneClip_{};
    DoSettings doClip_{};
    std::array<DoZoneSettings, kStateCount> doZoneClip_{};
    CInputString* name_;
    CInputString* comment_;
    CSelectCombo* invert_;
    std::array<StateFields, kStateCount> states_{};
};

// The channel dialog: tabs "AI", "DI", "OI", "DO".
class CDlgChannel : public CCopyDialog {
  public:
    CDlgChannel(RecorderSettings& working, QWidget* parent);
    CAiPage* AiPage() const { return ai_; }
    CSwitchPage* DiPage() const { return di_; }
    COiPage* OiPage() const { return oi_; }
    CSwitchPage* DoPage() const { return do_; }

  private:
    CAiPage* ai_;
    CSwitchPage* di_;
    COiPage* oi_;
    CSwitchPage* do_;
};

}  // namespace vantrel
