/*
 * Declares the wireless LAN dialog. It keeps its own LanConfig, copied from the one passed in, and
 * one control per field of that block. Store, a CNormalDialog override, writes the controls into
 * that copy, and Config() reads it once the dialog is accepted.
 */
#pragma once

#include "io/lan_config.h"
#include "shell/controls/normal_dialog.h"

namespace vantrel {

class CInputIPAddress;
class CInputNumberUint;
class CInputString;
class CSelectCombo;

// The wireless LAN block of a unit as a form; OK keeps the edited block for the caller to write.
class CDlgWirelessLan : public CNormalDialog {
  public:
    CDlgWirelessLan(const LanConfig& config, QWidget* parent);
    // The reference stays valid only as long as the dialog object lives.
    const LanConfig& Config() const { return config_; }

    CInputIPAddress* Address() const { return address_; }
    CInputIPAddress* Mask() const { return mask_; }
    CInputIPAddress* Gateway() const { return gateway_; }
    CInputNumberUint* Port() const { return port_; }
    CSelectCombo* Mode() const { return mode_; }
    CSelectCombo* Channel() const { return channel_; }
    CSelectCombo* Dhcp() const { return dhcp_; }
    CInputIPAddress* DhcpStart() const { return dhcpStart_; }
    CInputString* Ssid() const { return ssid_; }
    CInputString* Key() const { return key_; }
    CSelectCombo* Security() const { return security_; }

  protected:
    bool Store() override;

  private:
    // A copy, not a reference, so a cancelled dialog leaves the caller's block unchanged.
    LanConfig config_;
    CInputIPAddress* address_;
    CInputIPAddress* mask_;
    CInputIPAddress* gateway_;
    CInputNumberUint* port_;
    CSelectCombo* mode_;
    CSelectCombo* channel_;
    CSelectCombo* dhcp_;
    CInputIPAddress* dhcpStart_;
    CInputString* ssid_;
    CInputString* key_;
    CSelectCombo* security_;
};

}  // namespace vantrel
