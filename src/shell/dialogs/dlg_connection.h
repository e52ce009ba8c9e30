#pragma once

#include <array>

#include "config/recorder_settings.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

class CInputIPAddress;
class CInputNumberUint;
class CSelectCombo;

// Connection type, the USB port and model, and the LAN units; OK writes into the working copy.
class CDlgConnection : public CNormalDialog {
  public:
    struct LanRow {
        CInputIPAddress* address;
        CInputNumberUint* port;
        CInputNumberUint* timeout;
        CSelectCombo* machine;
    };

    CDlgConnection(RecorderSettings& settings, QWidget* parent);

    CSelectCombo* Type() const { return type_; }
    CSelectCombo* ComPort() const { return comPort_; }
    CSelectCombo* Count() const { return count_; }
    const LanRow& Row(int index) const { return rows_[index]; }
    // Units the count list stands for: 1, 2 or 4.
    int UnitCount() const;

    // The enabled LAN rows row by row (address, port, time-out, the column's label reported),
    // then the general validation.
    void accept() override;

  protected:
    bool Store() override;

  private:
    void Refresh();

    RecorderSettings& settings_;
    CSelectCombo* type_;
    CSelectCombo* comPort_;
    CSelectCombo* usbMachine_;
    CSelectCombo* count_;
    std::array<LanRow, kLanUnitCount> rows_{};
};

}  // namespace vantrel
