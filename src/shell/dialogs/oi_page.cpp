#include "shell/dialogs/oi_page.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "settings_rules/channel_rules.h"
#include "settings_rules/field_texts.h"
#include "shell/controls/channel_fields.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"
#include "shell/controls/sub_dialog.h"
#include "shell/dialogs/oi_function_pages.h"
#include "shell/dialogs/zone_area.h"

namespace vantrel {

// Builds the OI page with one entry per OI channel (kOiCount entries).
COiPage::COiPage(RecorderSettings& settings, QWidget* parent)
    : CTabDialog(kOiCount, parent),
      settings_(settings),
      name_(MakeTextField(Body(), field_rules::kChannelNameText, OiMessage(ai_msg::Name))),
      comment_(MakeTextField(Body(), field_rules::kChannelNameText, OiMessage(ai_msg::Comment))),
      place_(MakePlaceList(Body())),
      unit_(MakeTextField(Body(), field_rules::kUnitText, OiMessage(ai_msg::Unit))),
      function_(new CSelectCombo(Body())),
      functionHost_(new CSubDialogParent(Body())),
      zones_(nullptr) {
    function_->AddItems(FieldTextOf("CFG_OI.OI.*.TYPE").choices());
    auto* layout = new QHBoxLayout(Body());
    auto* form = new QFormLayout();
    form->addRow(MakeLabel(Body(), LabelOf("CFG_OI.OI.*.NAME")), name_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_OI.OI.*.COMMENT")), comment_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_OI.OI.*.PLACE")), place_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_OI.OI.*.UNIT")), unit_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_OI.OI.*.TYPE")), function_);
    auto* left = new QVBoxLayout();
    left->addLayout(form);
    left->addWidget(functionHost_);
    left->addStretch();
    layout->addLayout(left);
    Controls().AddText(name_);
    Controls().AddText(comment_);
    Controls().AddOther(place_);
    Controls().AddText(unit_);
    Controls().AddOther(function_);
    Controls().AddPage(functionHost_);
    zones_ = new CZoneArea(
        Controls(), &OiMessage,
        [this]() -> AlarmSettings& { return settings_.ALARM.OI[Current()]; }, Body());
    layout->addWidget(zones_, 0, Qt::AlignTop);
    // Picking a function in the combo replaces the hosted page with one showing that function's
    // defaults (nullptr source).
    connect(function_, &QComboBox::currentIndexChanged, this,
            [this] { ShowFunction(static_cast<OiType>(function_->Stored()), nullptr); });
    Start();
}

CSubDialogChild* COiPage::FunctionPage() const {
    return functionHost_->Child();
}

void COiPage::ShowFunction(OiType type, const OiSettings* source) {
    // Every call creates a new page; the host takes it over through SetChild.
    CSubDialogChild* page = CreateOiFunctionPage(type, functionHost_);
    functionHost_->SetChild(page);
    page->Load(source);
}

void COiPage::LoadEntry(int entry) {
    const OiSettings& oi = settings_.CFG_OI[entry];
    name_->SetField(oi.NAME);
    comment_->SetField(oi.COMMENT);
    place_->Select(oi.PLACE);
    unit_->SetField(oi.UNIT);
    {
        // Blocked so that Select does not fire the combo's handler, which would build a page of
        // defaults only to have the next step replace it.
        const QSignalBlocker quiet(function_);
        function_->Select(static_cast<int>(oi.TYPE));
    }
    // Uses the type the combo ends up holding, then loads that page from the stored channel.
    ShowFunction(static_cast<OiType>(function_->Stored()), &oi);
    zones_->Load(settings_.ALARM.OI[entry]);
}

void COiPage::SaveEntry(int entry) {
    SaveFields(settings_.CFG_OI[entry], settings_.ALARM.OI[entry]);
}

void COiPage::SaveFields(OiSettings& oi, AlarmSettings& alarm) const {
    name_->GetField(oi.NAME);
    comment_->GetField(oi.COMMENT);
    oi.PLACE = static_cast<int16_t>(place_->Stored());
    unit_->GetField(oi.UNIT);
    oi.TYPE = static_cast<OiType>(function_->Stored());
    // Only the slots the function page shows are written, so all other operands of oi keep their
    // values.
    FunctionPage()->Save(oi);
    zones_->Save(alarm);
}

// Checks in two steps. The function page first rejects anything its fields refuse as typed.
// Otherwise the whole form is written into copies of the current entry, and the channel rules run
// on those copies, so checking never changes the settings.
QString COiPage::CheckRules() const {
    // The function page first reports what its fields refuse as typed.
    if (const InvalidField invalid = FunctionPage()->Validate())
        return invalid.message;
    OiSettings oi = settings_.CFG_OI[Current()];
    AlarmSettings alarm = settings_.ALARM.OI[Current()];
    SaveFields(oi, alarm);
    return FaultText(OiRulesFault(oi, alarm, Current(), DialogLanguage()));
}

void COiPage::CopyEntry(int entry) {
    // The clip takes both the CFG_OI entry and its ALARM.OI entry, and PasteEntry writes both back
    // together.
    clip_.Copy(settings_.CFG_OI[entry], settings_.ALARM.OI[entry]);
}

void COiPage::PasteEntry(int entry) {
    clip_.Paste(settings_.CFG_OI[entry], settings_.ALARM.OI[entry]);
}

}  // namespace vantrel
