/*
 * Builds the DI and DO pages of the channel dialog and the channel dialog itself. CSwitchPage
 * edits one DI or DO channel at a time, showing its name, comment and invert, plus display text
 * and color for the OFF and ON states. DI pages add delay, message, trigger and OI reset for each
 * state. LoadEntry and SaveEntry move an entry between the widgets and the RecorderSettings
 * reference. CopyEntry and PasteEntry work on the stored settings through the clip members.
 * CDlgChannel puts one AI, DI, OI and DO page over the dialog's own copy of the settings.
 */
#include "shell/dialogs/dlg_channel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "settings_rules/field_texts.h"
#include "shell/controls/channel_fields.h"
#include "shell/controls/color_select.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/ai_page.h"
#include "shell/dialogs/dlg_mask_bits.h"
#include "shell/dialogs/oi_page.h"

namespace vantrel {

// The entry count given to CTabDialog is kDiCount or kDoCount, so entry indexes address CFG_DI and
// ALARM.DI, or CFG_DO and ALARM.DO.
CSwitchPage::CSwitchPage(bool digitalInput, RecorderSettings& settings, QWidget* parent)
    : CTabDialog(digitalInput ? kDiCount : kDoCount, parent),
      input_(digitalInput),
      settings_(settings),
      name_(MakeTextField(Body(), field_rules::kChannelNameText, DiMessages()[di_msg::Name])),
      comment_(MakeTextField(Body(), field_rules::kChannelNameText, DiMessages()[di_msg::Comment])),
      invert_(new CSelectCombo(Body())) {
    // The DO page shows the same texts as the DI page.
    constexpr const FieldText& kInvert = FieldTextOf("CFG_DI.DI.*.INVERT");
    invert_->AddItems(kInvert.choices());
    auto* layout = new QVBoxLayout(Body());
    auto* head = new QFormLayout();
    head->addRow(MakeLabel(Body(), LabelOf("CFG_DI.DI.*.NAME")), name_);
    head->addRow(MakeLabel(Body(), LabelOf("CFG_DI.DI.*.COMMENT")), comment_);
    head->addRow(MakeLabel(Body(), kInvert.label), invert_);
    layout->addLayout(head);
    Controls().AddText(name_);
    Controls().AddText(comment_);
    Controls().AddOther(invert_);
    // ON first, as the page shows it; stored at index 1.
    for (int state : {1, 0}) {
        StateFields& fields = states_[state];
        auto* group =
            new QGroupBox(state == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"), Body());
        auto* form = new QFormLayout(group);
        fields.disp = MakeTextField(group, field_rules::kDispText,
                                    DiMessages()[state == 1 ? di_msg::OnDisp : di_msg::OffDisp]);
        fields.color = new CColorSelect(group);
        form->addRow(MakeLabel(group, LabelOf("CFG_DI.DI.*.ALARM.ZONE.*.DISP")), fields.disp);
        form->addRow(MakeLabel(group, LabelOf("CFG_DI.DI.*.ALARM.ZONE.*.COLOR")), fields.color);
        // The DI-only fields exist only on an input page. On a DO page they stay nullptr, and
        // LoadEntry and SaveEntry reach them only when input_ is set.
        if (input_) {
            fields.delay = new CInputNumberUint(group);
            // The delay may be 0 to kDelayMax, with 0 as the fallback.
            fields.delay->SetRange(0, kDelayMax, 0);
            fields.delay->SetMessage(DiMessages()[state == 1 ? di_msg::OnDelay : di_msg::OffDelay]);
            fields.message =
                MakeTextField(group, field_rules::kMessageText,
                              DiMessages()[state == 1 ? di_msg::OnDisp : di_msg::OffDisp]);
            fields.trigger = new QCheckBox(Tr(LabelOf("CFG_DI.DI.*.ALARM.ZONE.*.TRIG")), group);
            auto* reset = new CInputButton(Tr(kResetOiText), group);
            form->addRow(MakeLabel(group, LabelOf("CFG_DI.DI.*.ALARM.ZONE.*.DELAY")), fields.delay);
            form->addRow(MakeLabel(group, LabelOf("CFG_DI.DI.*.ALARM.ZONE.*.MESSAGE")),
                         fields.message);
            form->addRow(fields.trigger);
            form->addRow(reset);
            // The reset dialog edits states_[state].resetOi, and SaveEntry writes that mask into
            // the entry's RESET_OI.
            connect(reset, &QPushButton::clicked, this, [this, state] {
                CDlgMaskBits dialog(MaskKind::ResetOi, states_[state].resetOi, this);
                dialog.exec();
            });
            Controls().AddNumber(fields.delay);
        }
        Controls().AddText(fields.disp);
        Controls().AddOther(fields.color);
        if (input_)
            Controls().AddText(fields.message);
        layout->addWidget(group);
    }
    Start();
}

void CSwitchPage::LoadEntry(int entry) {
    name_->SetField(input_ ? settings_.CFG_DI[entry].NAME : settings_.CFG_DO[entry].NAME);
    comment_->SetField(input_ ? settings_.CFG_DI[entry].COMMENT : settings_.CFG_DO[entry].COMMENT);
    // The combo index is the stored OnOff value, and SaveEntry casts the index back the same way.
    invert_->Select(
        static_cast<int>(input_ ? settings_.CFG_DI[entry].INVERT : settings_.CFG_DO[entry].INVERT));
    // State 0 is OFF and state 1 is ON, matching the second index of ALARM.DI and ALARM.DO.
    for (int state = 0; state < kStateCount; ++state) {
        StateFields& fields = states_[state];
        if (input_) {
            const DiZoneSettings& zone = settings_.ALARM.DI[entry][state];
            fields.disp->SetField(zone.DISP);
            fields.color->SetColor(zone.COLOR);
            fields.delay->SetValue(zone.DELAY);
            fields.message->SetField(zone.MESSAGE);
            fields.trigger->setChecked(zone.TRIG == OnOff::Enable);
            // The mask is loaded so the reset dialog opens on this entry's own value.
            fields.resetOi = zone.RESET_OI;
        } else {
            const DoZoneSettings& zone = settings_.ALARM.DO[entry][state];
            fields.disp->SetField(zone.DISP);
            fields.color->SetColor(zone.COLOR);
        }
    }
}

// A DO entry gets only name, comment, invert, display text and color, so its zone's other members
// keep their stored values.
void CSwitchPage::SaveEntry(int entry) {
    const auto invert = static_cast<OnOff>(invert_->Stored());
    if (input_) {
        name_->GetField(settings_.CFG_DI[entry].NAME);
        comment_->GetField(settings_.CFG_DI[entry].COMMENT);
        settings_.CFG_DI[entry].INVERT = invert;
    } else {
        name_->GetField(settings_.CFG_DO[entry].NAME);
        comment_->GetField(settings_.CFG_DO[entry].COMMENT);
        settings_.CFG_DO[entry].INVERT = invert;
    }
    for (int state = 0; state < kStateCount; ++state) {
        const StateFields& fields = states_[state];
        if (input_) {
            DiZoneSettings& zone = settings_.ALARM.DI[entry][state];
            fields.disp->GetField(zone.DISP);
            zone.COLOR = fields.color->Color();
            zone.DELAY = fields.delay->Value();
            fields.message->GetField(zone.MESSAGE);
            zone.TRIG = fields.trigger->isChecked() ? OnOff::Enable : OnOff::Disable;
            zone.RESET_OI = fields.resetOi;
        } else {
            DoZoneSettings& zone = settings_.ALARM.DO[entry][state];
            fields.disp->GetField(zone.DISP);
            zone.COLOR = fields.color->Color();
        }
    }
}

// Copies from the stored settings rather than from the widgets. The clip holds the channel config
// together with both states' alarm zone.
void CSwitchPage::CopyEntry(int entry) {
    if (input_) {
        diClip_ = settings_.CFG_DI[entry];
        for (int s = 0; s < kStateCount; ++s)
            diZoneClip_[s] = settings_.ALARM.DI[entry][s];
    } else {
        doClip_ = settings_.CFG_DO[entry];
        for (int s = 0; s < kStateCount; ++s)
            doZoneClip_[s] = settings_.ALARM.DO[entry][s];
    }
}

// Writes only to settings_ and leaves the widgets unchanged.
void CSwitchPage::PasteEntry(int entry) {
    if (input_) {
        settings_.CFG_DI[entry] = diClip_;
        for (int s = 0; s < kStateCount; ++s)
            settings_.ALARM.DI[entry][s] = diZoneClip_[s];
    } else {
        settings_.CFG_DO[entry] = doClip_;
        for (int s = 0; s < kStateCount; ++s)
            settings_.ALARM.DO[entry][s] = doZoneClip_[s];
    }
}

// Every page edits Edited(), the dialog's copy, so the working settings change only when accept
// succeeds.
CDlgChannel::CDlgChannel(RecorderSettings& working, QWidget* parent)
    : CCopyDialog(working, parent),
      ai_(new CAiPage(Edited(), this)),
      di_(new CSwitchPage(true, Edited(), this)),
      oi_(new COiPage(Edited(), this)),
      do_(new CSwitchPage(false, Edited(), this)) {
    SetCaption({"チャネル", "Channel"});
    // This order is also the order in which accept commits the pages.
    AddPage(ai_, QStringLiteral("AI"));
    AddPage(di_, QStringLiteral("DI"));
    AddPage(oi_, QStringLiteral("OI"));
    AddPage(do_, QStringLiteral("DO"));
    // Finish runs after all four pages were added, because the focus adapter and the layout use
    // the page list.
    Finish();
}

}  // namespace vantrel
