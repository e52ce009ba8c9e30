/*
 * Edits the alarm zones of one channel on three tabs: outputs, resets and trigger, then messages
 * on entering from below, then messages on entering from above. Each zone's output and reset masks
 * are copied into zones_ at construction and edited there by the CDlgMaskBits dialogs. Store
 * writes the masks, the triggers and any message fields back into the AlarmSettings reference.
 * Nothing reaches that reference before Store.
 */
#include "shell/dialogs/dlg_alarm_zone.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "settings_rules/field_texts.h"
#include "shell/controls/channel_fields.h"
#include "shell/controls/input_string.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_mask_bits.h"

namespace vantrel {

namespace {

// Index of the highest zone, since zone indexes count from 0 at the lowest.
constexpr int kTopZone = kZoneCount - 1;

// The OI channels' zones show the same texts as the AI channels'.
constexpr const FieldText& kUpperMessage = FieldTextOf("CFG_AI.AI.*.ALARM.ZONE.*.MESSAGE.UPPER");
constexpr const FieldText& kLowerMessage = FieldTextOf("CFG_AI.AI.*.ALARM.ZONE.*.MESSAGE.LOWER");

QLabel* ZoneLabel(QWidget* parent, int zone) {
    // Zones are shown counting from 1, so index 0 reads as zone 1.
    return new QLabel(Tr(kZoneText).arg(zone + 1), parent);
}

}  // namespace

CDlgAlarmZone::CDlgAlarmZone(AlarmSettings& alarm, int partitions, QWidget* parent)
    : CNormalDialog(parent), alarm_(alarm), tabs_(new CSelectTab(this)) {
    SetCaption(kAlarmZoneText);
    // The masks are copied so the mask dialogs edit this copy, and they leave alarm untouched
    // until Store.
    for (int z = 0; z < kZoneCount; ++z) {
        zones_[z].doMask = alarm.ZONE[z].DO;
        zones_[z].resetMask = alarm.ZONE[z].RESET_OI;
    }
    Controls().AddOther(tabs_->tabBar());
    tabs_->addTab(BasicTab(partitions), Tr(kBasicTabText));
    tabs_->addTab(MessageTab(true, partitions), Tr(kUpperMessage.group));
    tabs_->addTab(MessageTab(false, partitions), Tr(kLowerMessage.group));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons);
    Controls().AddOther(buttons);
}

QWidget* CDlgAlarmZone::BasicTab(int partitions) {
    auto* page = new QWidget(tabs_);
    auto* grid = new QGridLayout(page);
    // Rows run from the top zone down with row = kTopZone - z. With kZoneCount 5, zone 4 sits on
    // row 0 and zone 0 on row 4.
    for (int z = kTopZone; z >= 0; --z) {
        ZoneFields& fields = zones_[z];
        fields.output = new CInputButton(Tr(kAlarmOutputText), page);
        fields.reset = new CInputButton(Tr(kResetOiText), page);
        fields.trigger = new QCheckBox(Tr(LabelOf("CFG_AI.AI.*.ALARM.ZONE.*.TRIG")), page);
        fields.trigger->setChecked(alarm_.ZONE[z].TRIG == OnOff::Enable);
        const int row = kTopZone - z;
        grid->addWidget(ZoneLabel(page, z), row, 0);
        grid->addWidget(fields.output, row, 1);
        grid->addWidget(fields.reset, row, 2);
        grid->addWidget(fields.trigger, row, 3);
        // Zones at or above partitions are disabled but keep their values. Store still writes them
        // back. With partitions 3, zones 0 to 2 are enabled.
        const bool on = z < partitions;
        for (QWidget* control :
             std::initializer_list<QWidget*>{fields.output, fields.reset, fields.trigger}) {
            control->setEnabled(on);
            Controls().AddOther(control);
        }
        // z is captured by value so each button opens the mask of its own zone.
        connect(fields.output, &QPushButton::clicked, this, [this, z] {
            CDlgMaskBits dialog(MaskKind::AlarmOutput, zones_[z].doMask, this);
            dialog.exec();
        });
        connect(fields.reset, &QPushButton::clicked, this, [this, z] {
            CDlgMaskBits dialog(MaskKind::ResetOi, zones_[z].resetMask, this);
            dialog.exec();
        });
    }
    return page;
}

QWidget* CDlgAlarmZone::MessageTab(bool upper, int partitions) {
    auto* page = new QWidget(tabs_);
    auto* form = new QFormLayout(page);
    // Zone1 is never entered from below, the top zone never from above.
    const int highest = upper ? kTopZone : kTopZone - 1;
    const int lowest = upper ? 1 : 0;
    // With kZoneCount 5, the upper tab covers zones 4 down to 1 and the lower tab covers zones 3
    // down to 0. The missing fields stay nullptr.
    for (int z = highest; z >= lowest; --z) {
        CInputString* field = MakeTextField(page, kMessageChars);
        FitCharacters(field, kMessageChars);
        field->SetField(upper ? alarm_.ZONE[z].UPPER : alarm_.ZONE[z].LOWER);
        field->setEnabled(z < partitions);
        (upper ? zones_[z].upper : zones_[z].lower) = field;
        auto* row = new QHBoxLayout();
        row->addWidget(MakeLabel(page, (upper ? kUpperMessage : kLowerMessage).label));
        row->addWidget(field);
        form->addRow(ZoneLabel(page, z), row);
        Controls().AddOther(field);
    }
    return page;
}

// Writes every zone, disabled ones included. Masks and triggers are always written, and message
// texts only where a field exists.
bool CDlgAlarmZone::Store() {
    for (int z = 0; z < kZoneCount; ++z) {
        ZoneSettings& zone = alarm_.ZONE[z];
        const ZoneFields& fields = zones_[z];
        zone.DO = fields.doMask;
        zone.RESET_OI = fields.resetMask;
        zone.TRIG = fields.trigger->isChecked() ? OnOff::Enable : OnOff::Disable;
        // The null checks cover zone 0, which has no upper field, and the top zone, which has no
        // lower field.
        if (fields.upper)
            fields.upper->GetField(zone.UPPER);
        if (fields.lower)
            fields.lower->GetField(zone.LOWER);
    }
    return true;
}

}  // namespace vantrel
