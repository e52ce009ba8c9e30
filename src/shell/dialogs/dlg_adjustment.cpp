/*
 * Holds the per-channel AI offset and gain kept in the unit and edits them through CSampling.
 * Choosing a channel reads that channel's values into the two fields. Update writes both fields
 * back to the same channel. A failed read or write shows the error prompt, and a failed read also
 * clears the fields.
 */
#include "shell/dialogs/dlg_adjustment.h"

#include <QGridLayout>
#include <QLabel>

#include "engine/sampling.h"
#include "io/io.h"
#include "settings_rules/field_rules.h"
#include "shell/controls/input_number.h"
#include "shell/controls/prompts.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {
// Offset and gain share this one range and its fallback.
constexpr auto kLimits = field_rules::kAdjustment.range;
}  // namespace

CDlgAdjustment::CDlgAdjustment(CSampling& engine, QWidget* parent)
    : CNormalDialog(parent),
      engine_(engine),
      channel_(new CSelectCombo(this)),
      offset_(new CInputNumberInt(this)),
      gain_(new CInputNumberInt(this)),
      update_(new CInputButton(Tr({"反映", "Update"}), this)) {
    SetCaption({"調整", "Adjustment"});
    for (int i = 0; i < kAiCount; ++i)
        channel_->AddItem(ChannelLabel(ChannelKind::Ai, i));
    // Both fields get the same bounds, cast to the int32_t the integer input takes.
    for (CInputNumberInt* field : {offset_, gain_}) {
        field->SetRange(static_cast<int32_t>(kLimits.lower), static_cast<int32_t>(kLimits.upper),
                        static_cast<int32_t>(field_rules::kAdjustment.fallback));
    }
    offset_->SetMessage(kAdjustmentOffsetLabel);
    gain_->SetMessage(kAdjustmentGainLabel);
    const QString rangeNote = QString::fromStdString(AdjustmentRangeLabel());
    auto* close = new CInputButton(Tr({"閉じる", "Close"}), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(channel_, 0, 0, 1, 3);
    layout->addWidget(Label(kAdjustmentOffsetLabel), 1, 0);
    layout->addWidget(offset_, 1, 1);
    layout->addWidget(new QLabel(rangeNote, this), 1, 2);
    layout->addWidget(Label(kAdjustmentGainLabel), 2, 0);
    layout->addWidget(gain_, 2, 1);
    layout->addWidget(new QLabel(rangeNote, this), 2, 2);
    layout->addWidget(update_, 3, 1);
    layout->addWidget(close, 3, 2);

    Controls().AddOther(channel_);
    Controls().AddNumber(offset_);
    Controls().AddNumber(gain_);
    Controls().AddOther(update_);
    Controls().AddOther(close);

    // Changing the channel reloads the fields at once, and any values typed but not yet written
    // are lost.
    connect(channel_, &QComboBox::currentIndexChanged, this, [this] { ReadChannel(); });
    connect(update_, &QPushButton::clicked, this, [this] { Update(); });
    // Close only rejects, and values reach the unit only through Update.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The signal was connected after the items were added, so filling the combo did not trigger a
    // read. This explicit call fills the fields for the channel selected at construction.
    ReadChannel();
}

bool CDlgAdjustment::ReadChannel() {
    int16_t offset = 0;
    int16_t gain = 0;
    if (!engine_.ReadAdjustment(channel_->Stored(), offset, gain)) {
        // The fields must not go on showing another channel's values, which "Update" would then
        // write to this one.
        offset_->clear();
        gain_->clear();
        Prompt(this, PromptKind::Error, kErrorText);
        return false;
    }
    offset_->SetValue(offset);
    // The register gain is shown through GainShown, and Update converts it back with GainRegister,
    // while the offset is shown and written as is.
    gain_->SetValue(GainShown(gain));
    return true;
}

bool CDlgAdjustment::Update() {
    // No write is attempted unless the fields pass Validate.
    if (!Validate())
        return false;
    const int16_t gain = GainRegister(gain_->Value());
    // Writes to the channel selected now, which is the one ReadChannel last loaded, because every
    // channel change reloads.
    if (!engine_.WriteAdjustment(channel_->Stored(), static_cast<int16_t>(offset_->Value()),
                                 gain)) {
        Prompt(this, PromptKind::Error, kErrorText);
        return false;
    }
    return true;
}

}  // namespace vantrel
