#pragma once

#include "shell/controls/normal_dialog.h"

namespace vantrel {

class CInputButton;
class CInputNumberInt;
class CSampling;
class CSelectCombo;

// AI offset and gain held in the unit: read when a channel is chosen, written by "Update".
class CDlgAdjustment : public CNormalDialog {
  public:
    CDlgAdjustment(CSampling& engine, QWidget* parent);

    // Reads the chosen channel; "ERROR" and empty fields when the unit does not answer.
    bool ReadChannel();
    // Writes the fields to the unit; "ERROR" on failure.
    bool Update();

    CSelectCombo* ChannelList() const { return channel_; }
    CInputNumberInt* Offset() const { return offset_; }
    CInputNumberInt* Gain() const { return gain_; }
    CInputButton* UpdateButton() const { return update_; }

  private:
    CSampling& engine_;
    CSelectCombo* channel_;
    CInputNumberInt* offset_;
    CInputNumberInt* gain_;
    CInputButton* update_;
};

}  // namespace vantrel
