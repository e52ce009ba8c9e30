#pragma once

#include <array>

#include "shell/copy_dialog.h"
#include "shell/tab_dialog.h"

class QCheckBox;

namespace vantrel {

class CColorSelect;
class CInputNumberUint;
class CInputString;

// "Reset function value": 16 boxes "OI1".."OI16"; box n sets bit n-1 of the mask. Keeps its own
// copy and writes it back on OK.
class CDlgResetOi : public CNormalDialog {
  public:
    CDlgResetOi(uint32_t& mask, QWidget* parent);
    QCheckBox* Box(int index) const { return boxes_[index]; }

  protected:
    bool Store() override;

  private:
    uint32_t& mask_;
    std::array<QCheckBox*, kOiCount> boxes_{};
};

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

// The channel dialog. This version edits the DI and DO channels; the AI and OI pages are not
// built yet.
class CDlgChannel : public CCopyDialog {
  public:
    CDlgChannel(RecorderSettings& working, QWidget* parent);
    CSwitchPage* DiPage() const { return di_; }
    CSwitchPage* DoPage() const { return do_; }

  private:
    CSwitchPage* di_;
    CSwitchPage* do_;
};

}  // namespace vantrel
