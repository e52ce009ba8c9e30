/*
 * Edits how the recorder is reached: over USB, with a COM port and a machine, or over LAN, with a
 * target count and one row per target. Refresh enables only the controls of the chosen type and
 * the LAN rows below the count. It runs once at construction and again whenever the type or count
 * changes. accept checks only the enabled LAN rows. Store then writes the type, USB and count
 * settings, and the enabled rows, into the RecorderSettings reference.
 */
#include "shell/dialogs/dlg_connection.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "config/config_schema.h"
#include "io/com_port_enumerator.h"
#include "settings_rules/field_texts.h"
#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// The list shows this many ports, and item i reads COM(i + 1).
constexpr auto kComPortCount = static_cast<int>(schema::kComPort.upper);  // COM1 ..
// The count combo lists these values in order, and its index maps back into this array.
constexpr const auto& kCounts = schema::kLanConnectionCounts;

constexpr const FieldText& kUsbMachine = FieldTextOf("CFG_COM.MACHINE");
constexpr const FieldText& kLanMachine = FieldTextOf("CFG_LAN.TARGET.*.MACHINE");

// Indexes into kLanColumnLabels, giving each row field its message.
enum LanColumn { Address, Port, Timeout };

}  // namespace

CDlgConnection::CDlgConnection(RecorderSettings& settings, QWidget* parent)
    : CNormalDialog(parent),
      settings_(settings),
      type_(new CSelectCombo(this)),
      comPort_(new CSelectCombo(this, 1)),
      usbMachine_(new CSelectCombo(this, 1)),
      count_(new CSelectCombo(this)) {
    SetCaption({"接続", "Connection"});
    type_->AddItems(FieldTextOf("CFG_TYPE.COMM").choices());
    type_->Select(static_cast<int>(settings.CFG_TYPE.COMM));

    // The enumerator is keyed by the same 0-based index as the list. For i 2, the item is "COM3"
    // followed by the port description when one is found and not empty.
    const CCOMPortEnumerator ports;
    for (int i = 0; i < kComPortCount; ++i) {
        QString item = QStringLiteral("COM%1").arg(i + 1);
        const auto found = ports.Entries().find(i);
        if (found != ports.Entries().end() && !found->second.description.empty()) {
            item += QStringLiteral("  ") + QString::fromStdString(found->second.description);
        }
        comPort_->AddItem(item);
    }
    comPort_->Select(settings.CFG_COM.COM_PORT);
    // The list starts at MACHINE 1: a unit must be chosen.
    usbMachine_->AddItems(kUsbMachine.choices().subspan(1));
    usbMachine_->Select(settings.CFG_COM.MACHINE);
    for (int count : kCounts)
        count_->AddItem(QString::number(count));
    // A stored count that is not in the list falls back to index 0, the first allowed count.
    const auto stored = std::ranges::find(kCounts, settings.CFG_LAN.COUNT);
    count_->Select(stored == kCounts.end() ? 0 : static_cast<int>(stored - kCounts.begin()));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(LabelOf("CFG_TYPE.COMM")), 0, 0);
    layout->addWidget(type_, 0, 1);
    auto* usb = new QGroupBox(QStringLiteral("USB"), this);
    auto* usbLayout = new QGridLayout(usb);
    usbLayout->addWidget(Label(LabelOf("CFG_COM.COM_PORT")), 0, 0);
    usbLayout->addWidget(comPort_, 0, 1);
    usbLayout->addWidget(Label(kUsbMachine.label), 1, 0);
    usbLayout->addWidget(usbMachine_, 1, 1);
    layout->addWidget(usb, 1, 0, 1, 2);

    auto* lan = new QGroupBox(QStringLiteral("LAN"), this);
    auto* lanLayout = new QGridLayout(lan);
    lanLayout->addWidget(Label(LabelOf("CFG_LAN.COUNT")), 0, 0);
    lanLayout->addWidget(count_, 0, 1, 1, 2);
    const auto& columns = kLanColumnLabels;
    lanLayout->addWidget(Label(LabelOf("CFG_LAN.TARGET.*.IPADR")), 1, 1);
    lanLayout->addWidget(Label(LabelOf("CFG_LAN.TARGET.*.PORT")), 1, 2);
    lanLayout->addWidget(Label(LabelOf("CFG_LAN.TARGET.*.TIMEOUT")), 1, 3);
    lanLayout->addWidget(Label(kLanMachine.label), 1, 4);

    Controls().AddOther(type_);
    Controls().AddOther(comPort_);
    Controls().AddOther(usbMachine_);
    Controls().AddOther(count_);
    // Rows are built for every target slot whatever the count is, and Refresh disables those past
    // it.
    for (int i = 0; i < kLanUnitCount; ++i) {
        const TargetSettings& target = settings.CFG_LAN.TARGET[i];
        LanRow& row = rows_[i];
        row.address = new CInputIPAddress(this);
        row.address->SetAddress(TextOf(target.IPADR));
        row.address->SetMessage(columns[Address]);
        row.port = new CInputNumberUint(this);
        row.port->SetRule(field_rules::kTcpPort);
        row.port->SetValue(target.PORT);
        row.port->SetMessage(columns[Port]);
        row.timeout = new CInputNumberUint(this);
        row.timeout->SetRule(field_rules::kTimeout);
        row.timeout->SetValue(target.TIMEOUT);
        row.timeout->SetMessage(columns[Timeout]);
        row.machine = new CSelectCombo(this);
        row.machine->AddItems(kLanMachine.choices());
        row.machine->Select(target.MACHINE);
        lanLayout->addWidget(new QLabel(QString::number(i + 1), this), i + 2, 0);
        lanLayout->addWidget(row.address, i + 2, 1);
        lanLayout->addWidget(row.port, i + 2, 2);
        lanLayout->addWidget(row.timeout, i + 2, 3);
        lanLayout->addWidget(row.machine, i + 2, 4);
        Controls().AddAddress(row.address);
        Controls().AddNumber(row.port);
        Controls().AddNumber(row.timeout);
        Controls().AddOther(row.machine);
    }
    layout->addWidget(lan, 2, 0, 1, 2);
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons, 3, 0, 1, 2);
    Controls().AddOther(buttons);

    connect(type_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(count_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // The initial call sets the enabled states for the stored type and count.
    Refresh();
}

int CDlgConnection::UnitCount() const {
    // Turns the combo index into the count itself, using the same table the items were built from.
    return kCounts[count_->Stored()];
}

void CDlgConnection::Refresh() {
    const auto type = static_cast<CommType>(type_->Stored());
    comPort_->setEnabled(type == CommType::Usb);
    usbMachine_->setEnabled(type == CommType::Usb);
    count_->setEnabled(type == CommType::Lan);
    for (int i = 0; i < kLanUnitCount; ++i) {
        // A row is enabled only on LAN and below the count. With a count of 2, rows 0 and 1 are
        // enabled and the rest are disabled.
        const bool enabled = type == CommType::Lan && i < UnitCount();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 rows_[i].address, rows_[i].port, rows_[i].timeout, rows_[i].machine}) {
            control->setEnabled(enabled);
        }
    }
}

// Checks each enabled row in order: address, then port, then timeout. The first invalid field is
// reported and the dialog stays open.
void CDlgConnection::accept() {
    for (const LanRow& row : rows_) {
        // The address's enabled state stands for the whole row, and disabled rows cannot block OK.
        if (!row.address->isEnabled())
            continue;
        for (const InvalidField& invalid :
             {InvalidField{row.address->IsValid() ? nullptr : row.address,
                           Tr(*row.address->Message())},
              InvalidField{row.port->IsValid() ? nullptr : row.port, Tr(*row.port->Message())},
              InvalidField{row.timeout->IsValid() ? nullptr : row.timeout,
                           Tr(*row.timeout->Message())}}) {
            // An entry built with a null widget is a field that passed, so only a real failure
            // stops the loop.
            if (invalid) {
                ReportInvalid(this, invalid);
                return;
            }
        }
    }
    CNormalDialog::accept();
}

// The USB fields and the count are written whichever type is chosen.
bool CDlgConnection::Store() {
    settings_.CFG_TYPE.COMM = static_cast<CommType>(type_->Stored());
    settings_.CFG_COM.COM_PORT = static_cast<uint16_t>(comPort_->Stored());
    settings_.CFG_COM.MACHINE = static_cast<uint16_t>(usbMachine_->Stored());
    // The count itself is stored, not the combo index.
    settings_.CFG_LAN.COUNT = static_cast<uint16_t>(UnitCount());
    for (int i = 0; i < kLanUnitCount; ++i) {
        TargetSettings& target = settings_.CFG_LAN.TARGET[i];
        const LanRow& row = rows_[i];
        // Disabled rows keep the values they already had in settings_.
        if (!row.address->isEnabled())
            continue;
        row.address->GetField(target.IPADR);
        target.PORT = static_cast<uint16_t>(row.port->Value());
        target.TIMEOUT = static_cast<uint16_t>(row.timeout->Value());
        target.MACHINE = static_cast<uint16_t>(row.machine->Stored());
    }
    return true;
}

}  // namespace vantrel
