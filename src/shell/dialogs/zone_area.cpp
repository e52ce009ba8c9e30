#include "shell/dialogs/zone_area.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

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

constexpr std::array<int, 5> kPartitionChoices{0, 2, 3, 4, 5};
constexpr int kTopZone = kZoneCount - 1;

// Message numbers by zone index (Zone1 first); -1 where the zone has no such field or rule.
constexpr std::array<int, kZoneCount> kDelayMessage{ai_msg::Zone1Delay, ai_msg::Zone2Delay,
                                                    ai_msg::Zone3Delay, ai_msg::Zone4Delay,
                                                    ai_msg::Zone5Delay};
constexpr std::array<int, kZoneCount> kUpperMessage{ai_msg::Zone1Upper, ai_msg::Zone2Upper,
                                                    ai_msg::Zone3Upper, ai_msg::Zone4Upper, -1};
constexpr std::array<int, kZoneCount> kLowerMessage{-1, ai_msg::Zone2Lower, ai_msg::Zone3Lower,
                                                    ai_msg::Zone4Lower, ai_msg::Zone5Lower};
// Upper limit of zone j above the lower limit of zone j+1.
constexpr std::array<int, kZoneCount - 1> kBoundaryMessage{ai_msg::Boundary12, ai_msg::Boundary23,
                                                           ai_msg::Boundary34, ai_msg::Boundary45};
// Lower limit of zone j not below its upper limit (zones between the lowest and the highest).
constexpr std::array<int, kZoneCount> kOrderMessage{-1, ai_msg::Zone2Order, ai_msg::Zone3Order,
                                                    ai_msg::Zone4Order, -1};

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
    for (int count : kPartitionChoices)
        partitions_->AddItem(QString::number(count));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout();
    head->addWidget(MakeLabel(this, {"領域数", "Partitions"}));
    head->addWidget(partitions_);
    head->addStretch();
    column->addLayout(head);
    controls.AddOther(partitions_);
    // Top to bottom, which is also the order of the message table.
    for (int z = kTopZone; z >= 0; --z) {
        ZoneFields& fields = zones_[z];
        auto* box = new QGroupBox(Tr(kZoneText).arg(z + 1), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        if (kUpperMessage[z] >= 0) {
            fields.upper = LimitField(box, message_(kUpperMessage[z]));
            grid->addWidget(MakeLabel(box, {"上限", "Upper limit"}), row, 0);
            grid->addWidget(fields.upper, row++, 1);
            controls.AddNumber(fields.upper);
        }
        fields.delay = new CInputNumberUint(box);
        fields.delay->SetRange(0, kDelayMax, 0);
        fields.delay->SetMessage(message_(kDelayMessage[z]));
        fields.name = MakeTextField(box, kChannelNameChars);
        FitCharacters(fields.name, kChannelNameChars);
        grid->addWidget(MakeLabel(box, {"領域タイマ (×0.1s)", "Delay time (x0.1s)"}), row, 0);
        grid->addWidget(fields.delay, row, 1);
        grid->addWidget(MakeLabel(box, {"名称", "Name"}), row, 2);
        grid->addWidget(fields.name, row++, 3);
        controls.AddNumber(fields.delay);
        controls.AddText(fields.name);
        if (kLowerMessage[z] >= 0) {
            fields.lower = LimitField(box, message_(kLowerMessage[z]));
            grid->addWidget(MakeLabel(box, {"下限", "Lower limit"}), row, 0);
            grid->addWidget(fields.lower, row, 1);
            controls.AddNumber(fields.lower);
        }
        column->addWidget(box);
        if (z > 0)
            column->addWidget(MakeLabel(this, {"（ヒステリシス領域）", "(Deadband)"}), 0,
                              Qt::AlignHCenter);
    }
    column->addWidget(alarmButton_, 0, Qt::AlignLeft);
    controls.AddOther(alarmButton_);
    connect(partitions_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(alarmButton_, &QPushButton::clicked, this, [this] { OpenAlarmDialog(); });
    Refresh();
}

int CZoneArea::Partitions() const {
    const int at = partitions_->currentIndex();
    return at >= 0 ? kPartitionChoices[at] : unlisted_;
}

void CZoneArea::Refresh() {
    const int used = Partitions();
    for (int z = 0; z < kZoneCount; ++z) {
        const ZoneFields& fields = zones_[z];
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
    unlisted_ = alarm.NUM;
    {
        const QSignalBlocker quiet(partitions_);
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
    alarm.NUM = static_cast<int16_t>(Partitions());
    for (int z = 0; z < kZoneCount; ++z) {
        ZoneSettings& zone = alarm.ZONE[z];
        const ZoneFields& fields = zones_[z];
        zone.DELAY = fields.delay->Value();
        fields.name->GetField(zone.NAME);
        if (fields.upper)
            zone.U = fields.upper->Value();
        if (fields.lower)
            zone.L = fields.lower->Value();
    }
}

QString CZoneArea::CheckOrder() const {
    const int used = Partitions();
    // Boundary j/j+1, then zone j+1 itself, from the bottom up.
    for (int j = 0; j + 1 < used; ++j) {
        if (zones_[j].upper->Value() > zones_[j + 1].lower->Value())
            return Tr(message_(kBoundaryMessage[j]));
        const int above = j + 1;
        if (above + 1 < used && zones_[above].lower->Value() >= zones_[above].upper->Value())
            return Tr(message_(kOrderMessage[above]));
    }
    return {};
}

void CZoneArea::OpenAlarmDialog() {
    CDlgAlarmZone dialog(alarm_(), Partitions(), this);
    dialog.exec();
}

}  // namespace vantrel
