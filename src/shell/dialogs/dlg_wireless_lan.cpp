/*
 * Edits a copy of a unit's wireless LAN block. The constructor fills each control from the given
 * LanConfig and lays the controls out as form rows with OK and Cancel. It then registers them in
 * Controls() by kind (address, number, text or other), in row order. Store copies every control
 * back into config_, which Config() exposes afterwards; the caller's LanConfig is only read.
 */
#include "shell/dialogs/dlg_wireless_lan.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "settings_rules/field_rules.h"
#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// The form's limits are the unit's field sizes.
static_assert(field_rules::kSsidChars == kLanSsidBytes && field_rules::kKeyChars == kLanKeyBytes);

const Text kModeLabel{"無線LANモード", "Wireless LAN mode"};
const Text kChannelLabel{"無線LANチャネル", "Wireless LAN channel"};
const Text kDhcpLabel{"DHCPサーバー", "DHCP server"};
const Text kSecurityLabel{"セキュリティ", "Security"};
// The combo positions follow this order, Enable first and Disable second.
const Text kDhcpChoices[] = {{"有効", "Enable"}, {"無効", "Disable"}};

}  // namespace

CDlgWirelessLan::CDlgWirelessLan(const LanConfig& config, QWidget* parent)
    : CNormalDialog(parent),
      config_(config),
      address_(new CInputIPAddress(this)),
      mask_(new CInputIPAddress(this)),
      gateway_(new CInputIPAddress(this)),
      port_(new CInputNumberUint(this)),
      mode_(new CSelectCombo(this)),
      channel_(new CSelectCombo(this)),
      dhcp_(new CSelectCombo(this)),
      dhcpStart_(new CInputIPAddress(this)),
      ssid_(new CInputString(this, CharClass::Ssid)),
      key_(new CInputString(this, CharClass::Ascii)),
      security_(new CSelectCombo(this)) {
    SetCaption({"無線LAN設定", "Wireless LAN Setting"});
    address_->SetOctets(config.address);
    address_->SetMessage(kWirelessAddressLabel);
    mask_->SetOctets(config.mask);
    mask_->SetMessage(kWirelessMaskLabel);
    gateway_->SetOctets(config.gateway);
    gateway_->SetMessage(kWirelessGatewayLabel);
    // Sets the allowed range from field_rules and starts the field at the stored port.
    port_->SetRange(field_rules::kWirelessPort.range, config.port);
    port_->SetMessage(kWirelessPortLabel);
    mode_->AddItem(QStringLiteral("AP"));
    mode_->AddItem(QStringLiteral("ST"));
    mode_->Select(config.mode);
    // The list holds kLanChannelCount labels. Channel numbers are mapped to list positions by
    // LanChannelPosition here and back by LanChannelAt in Store.
    for (int32_t i = 0; i < kLanChannelCount; ++i) {
        channel_->AddItem(QString::fromStdString(LanChannelLabel(i)));
    }
    channel_->Select(LanChannelPosition(config.channel));
    dhcp_->AddItems(kDhcpChoices);
    dhcp_->Select(config.dhcpServer);
    dhcpStart_->SetOctets(config.dhcpStart);
    dhcpStart_->SetMessage(kWirelessDhcpStartLabel);
    ssid_->SetMaxLength(field_rules::kSsidChars);
    ssid_->SetMessage(kWirelessSsidLabel);
    ssid_->SetUtf8(config.ssid);
    key_->SetMaxLength(field_rules::kKeyChars);
    key_->SetMessage(kWirelessKeyLabel);
    // Password echo hides the key as it is typed.
    key_->setEchoMode(QLineEdit::Password);
    key_->SetUtf8(config.key);
    // The only security option offered; Store writes 0 for it regardless of the combo.
    security_->AddItem(QStringLiteral("WPA2-PSK(AES)"));

    auto* form = new QFormLayout(this);
    form->addRow(Label(kWirelessAddressLabel), address_);
    form->addRow(Label(kWirelessMaskLabel), mask_);
    form->addRow(Label(kWirelessGatewayLabel), gateway_);
    form->addRow(Label(kWirelessPortLabel), port_);
    form->addRow(Label(kModeLabel), mode_);
    form->addRow(Label(kChannelLabel), channel_);
    form->addRow(Label(kDhcpLabel), dhcp_);
    form->addRow(Label(kWirelessDhcpStartLabel), dhcpStart_);
    form->addRow(Label(kWirelessSsidLabel), ssid_);
    form->addRow(Label(kWirelessKeyLabel), key_);
    form->addRow(Label(kSecurityLabel), security_);
    auto* buttons = MakeOkCancel(this);
    form->addRow(buttons);

    // Registration follows the row order, and the OK/Cancel box is added last.
    Controls().AddAddress(address_);
    Controls().AddAddress(mask_);
    Controls().AddAddress(gateway_);
    Controls().AddNumber(port_);
    Controls().AddOther(mode_);
    Controls().AddOther(channel_);
    Controls().AddOther(dhcp_);
    Controls().AddAddress(dhcpStart_);
    Controls().AddText(ssid_);
    Controls().AddText(key_);
    Controls().AddOther(security_);
    Controls().AddOther(buttons);
}

// Copies every control into config_ and always returns true, so OK is never refused here.
bool CDlgWirelessLan::Store() {
    config_.address = address_->Octets();
    config_.mask = mask_->Octets();
    config_.gateway = gateway_->Octets();
    // The port is narrowed to 16 bits after the field's range check.
    config_.port = static_cast<uint16_t>(port_->Value());
    config_.mode = static_cast<uint16_t>(mode_->Stored());
    // Converts the list position back to a channel number, the reverse of LanChannelPosition in
    // the constructor.
    config_.channel = LanChannelAt(channel_->Stored());
    config_.dhcpServer = static_cast<uint16_t>(dhcp_->Stored());
    config_.dhcpStart = dhcpStart_->Octets();
    // toStdString gives UTF-8, matching SetUtf8 in the constructor.
    config_.ssid = ssid_->text().toStdString();
    config_.key = key_->text().toStdString();
    // Always 0, the single entry of the security list.
    config_.security = 0;
    return true;
}

}  // namespace vantrel
