/*
 * Builds and runs the zone part of an AI or OI channel page: a partition count list, one group box
 * per zone from the top zone down with its delay, name and limit fields, and a button that opens
 * the alarm zone dialog. The constructor lays the widgets out and registers them in `controls`.
 * Load fills them from an alarm block and Save writes them back. Refresh, run whenever the
 * partition choice changes, enables only the zones the chosen count covers. A stored count the
 * list does not offer is kept in `unlisted_` so that saving without touching the list writes it
 * back unchanged.
 */
#include "shell/dialogs/zone_area.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "settings_rules/field_texts.h"
#include "settings_rules/zone_rules.h"
#include "shell/controls/channel_fields.h"
#include "shell/controls/control_set.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_alarm_zone.h"

namespace vantrel {

namespace {

// Counts offered in the partition list, in list order; the list index maps to a count through this
// array, so index 1 means 2 partitions.
constexpr std::array<int, 5> kPartitionChoices{0, 2, 3, 4, 5};
// Index of the top zone, which is built first so it appears at the top of the page.
constexpr int kTopZone = kZoneCount - 1;

// Every limit field shares the same symmetric range and width; only its message differs.
CInputNumberFloat* LimitField(QWidget* parent, const Text& message) {
    auto* field = new CInputNumberFloat(parent);
    field->SetRange(-kValueLimit, kValueLimit, 0);
    field->SetMessage(message);
    FitCharacters(field, kValueChars);
    return field;
}

}  // namespace

CZoneArea::CZoneArea(CControlSet& controls, MessageOf message, AlarmOf alarm, QWidget* parent)
    : QWidget(parent),
      message_(message),
      alarm_(std::move(alarm)),
      partitions_(new CSelectCombo(this)),
      alarmButton_(new CInputButton(Tr(kAlarmZoneText), this)) {
    // Items are added in kPartitionChoices order, which Partitions() and Load() rely on to turn an
    // index into a count and back.
    for (int count : kPartitionChoices)
        partitions_->AddItem(QString::number(count));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout();
    // The OI channels' zones show the same texts as the AI channels'.
    head->addWidget(MakeLabel(this, LabelOf("CFG_AI.AI.*.ALARM.NUM")));
    head->addWidget(partitions_);
    head->addStretch();
    column->addLayout(head);
    // The partition list is registered first, ahead of every zone field, keeping the registration
    // order equal to the message table's.
    controls.AddOther(partitions_);
    // Top to bottom, which is also the order of the message table.
    for (int z = kTopZone; z >= 0; --z) {
        ZoneFields& fields = zones_[z];
        auto* box = new QGroupBox(Tr(kZoneText).arg(z + 1), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        // A negative message number marks a zone without this limit; its field stays null, and
        // Refresh, Load and Save skip it.
        if (zone_msg::kUpper[z] >= 0) {
            fields.upper = LimitField(box, message_(zone_msg::kUpper[z]));
            grid->addWidget(MakeLabel(box, LabelOf("CFG_AI.AI.*.ALARM.ZONE.*.LEVEL.U")), row, 0);
            grid->addWidget(fields.upper, row++, 1);
            controls.AddNumber(fields.upper);
        }
        // Per zone the fields are registered as upper, delay, name, lower, so the controls' order
        // follows the rows on screen.
        fields.delay = new CInputNumberUint(box);
        fields.delay->SetRange(0, kDelayMax, 0);
        fields.delay->SetMessage(message_(zone_msg::kDelay[z]));
        fields.name = MakeTextField(box, kChannelNameChars);
        FitCharacters(fields.name, kChannelNameChars);
        grid->addWidget(MakeLabel(box, LabelOf("CFG_AI.AI.*.ALARM.ZONE.*.DELAY")), row, 0);
        grid->addWidget(fields.delay, row, 1);
        grid->addWidget(MakeLabel(box, LabelOf("CFG_AI.AI.*.ALARM.ZONE.*.NAME")), row, 2);
        grid->addWidget(fields.name, row++, 3);
        controls.AddNumber(fields.delay);
        controls.AddText(fields.name);
        if (zone_msg::kLower[z] >= 0) {
            fields.lower = LimitField(box, message_(zone_msg::kLower[z]));
            grid->addWidget(MakeLabel(box, LabelOf("CFG_AI.AI.*.ALARM.ZONE.*.LEVEL.L")), row, 0);
            grid->addWidget(fields.lower, row, 1);
            controls.AddNumber(fields.lower);
        }
        column->addWidget(box);
        // A deadband label follows every box except the bottom zone's, so each label sits between
        // two neighbouring zones.
        if (z > 0)
            column->addWidget(MakeLabel(this, {"（ヒステリシス領域）", "(Deadband)"}), 0,
                              Qt::AlignHCenter);
    }
    column->addWidget(alarmButton_, 0, Qt::AlignLeft);
    controls.AddOther(alarmButton_);
    // Changing the partition count re-runs Refresh so the zones above the new count are disabled
    // at once.
    connect(partitions_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(alarmButton_, &QPushButton::clicked, this, [this] { OpenAlarmDialog(); });
    // Applies the initial enabled state before any Load; with the list's first item, count 0,
    // every zone starts disabled.
    Refresh();
}

int CZoneArea::Partitions() const {
    const int at = partitions_->currentIndex();
    // An index of -1 means Load found a count the list does not offer, so the stored count is
    // reported unchanged.
    return at >= 0 ? kPartitionChoices[at] : unlisted_;
}

void CZoneArea::Refresh() {
    const int used = Partitions();
    for (int z = 0; z < kZoneCount; ++z) {
        const ZoneFields& fields = zones_[z];
        // Zones below the count are on: with 3 partitions zones 0, 1 and 2 are enabled and 3 and 4
        // are disabled; with 0 none are.
        const bool on = z < used;
        fields.delay->setEnabled(on);
        fields.name->setEnabled(on);
        if (fields.upper)
            fields.upper->setEnabled(on);
        if (fields.lower)
            fields.lower->setEnabled(on);
    }
}

void CZoneArea::Load(const AlarmSettings& alarm) {
    const auto* listed = std::find(kPartitionChoices.begin(), kPartitionChoices.end(), alarm.NUM);
    // Recorded even when the count is listed; it only matters while the list shows no item.
    unlisted_ = alarm.NUM;
    {
        // Blocks currentIndexChanged so Refresh does not run before the zone fields hold the new
        // values; Refresh is called explicitly at the end instead.
        const QSignalBlocker quiet(partitions_);
        // A count not in kPartitionChoices selects index -1, which leaves the list blank and makes
        // Partitions() return `unlisted_`.
        partitions_->setCurrentIndex(
            listed == kPartitionChoices.end()
                ? -1
                : static_cast<int>(std::distance(kPartitionChoices.begin(), listed)));
    }
    for (int z = 0; z < kZoneCount; ++z) {
        const ZoneSettings& zone = alarm.ZONE[z];
        ZoneFields& fields = zones_[z];
        fields.delay->SetValue(zone.DELAY);
        fields.name->SetField(zone.NAME);
        if (fields.upper)
            ShowStored(fields.upper, zone.U);
        if (fields.lower)
            ShowStored(fields.lower, zone.L);
    }
    Refresh();
}

void CZoneArea::Save(AlarmSettings& alarm) const {
    // Writes the listed count, or the unlisted one if the user chose nothing, narrowed to the
    // block's 16-bit field.
    alarm.NUM = static_cast<int16_t>(Partitions());
    for (int z = 0; z < kZoneCount; ++z) {
        ZoneSettings& zone = alarm.ZONE[z];
        const ZoneFields& fields = zones_[z];
        zone.DELAY = fields.delay->Value();
        fields.name->GetField(zone.NAME);
        // Limits a zone has no field for are left as they were in `alarm`.
        if (fields.upper)
            zone.U = fields.upper->Value();
        if (fields.lower)
            zone.L = fields.lower->Value();
    }
}

void CZoneArea::OpenAlarmDialog() {
    // Hands the dialog the alarm block from the page's callback and the count currently chosen,
    // which may not be saved yet; exec blocks until it closes.
    CDlgAlarmZone dialog(alarm_(), Partitions(), this);
    dialog.exec();
}

}  // namespace vantrel
