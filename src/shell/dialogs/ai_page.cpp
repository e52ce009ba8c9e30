/*
 * Edits one analog input channel at a time: name, comment, scale, decimal place, unit, the
 * optional range limits and the channel's alarm zones. LoadEntry and SaveEntry move the fields to
 * and from the dialog's RecorderSettings copy. CheckRules saves into scratch copies and hands them
 * to the channel rules, so cross-field faults are judged on what is typed before anything is
 * stored. The four range limit fields re-judge one another on each change, because each pair's
 * rule reads its partner and the post pair also reads the pre pair.
 */
#include "shell/dialogs/ai_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <limits>

#include "settings_rules/channel_rules.h"
#include "settings_rules/field_texts.h"
#include "shell/controls/channel_fields.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/language.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/zone_area.h"

namespace vantrel {

namespace {

const Text& AiMessage(int index) {
    // Indexes the shared AI message table with the ai_msg constants.
    return AiMessages()[index];
}

template <typename Field>
Field* NumberField(QWidget* parent) {
    auto* field = new Field(parent);
    // Every number field gets the same symmetric limit and the same width.
    field->SetRange(-kValueLimit, kValueLimit, 0);
    FitCharacters(field, kValueChars);
    return field;
}

// The value of the text as it stands, whether or not the field accepts it; not a number while
// the text cannot be read.
double Typed(const CInputNumberFloat* field) {
    bool ok = false;
    const double value = field->text().toDouble(&ok);
    // An unreadable text is passed on as NaN rather than as 0 or the field's last accepted value.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// The fields of a pair side by side under their shared label, 0% first as the focus moves.
void AddPercentPair(QFormLayout* form, QWidget* parent, const FieldText& zero, QWidget* zeroField,
                    const FieldText& hundred, QWidget* hundredField) {
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(Tr(zero.part), parent));
    row->addWidget(zeroField);
    row->addWidget(new QLabel(Tr(hundred.part), parent));
    row->addWidget(hundredField);
    // The 0% part's label serves as the label of the whole row.
    form->addRow(MakeLabel(parent, zero.label), row);
}

}  // namespace

CAiPage::CAiPage(RecorderSettings& settings, QWidget* parent)
    : CTabDialog(kAiCount, parent),
      settings_(settings),
      name_(MakeTextField(Body(), field_rules::kChannelNameText, AiMessage(ai_msg::Name))),
      comment_(MakeTextField(Body(), field_rules::kChannelNameText, AiMessage(ai_msg::Comment))),
      span_(NumberField<CInputNumberFloat>(Body())),
      zero_(NumberField<CInputNumberFloat>(Body())),
      place_(MakePlaceList(Body())),
      unit_(MakeTextField(Body(), field_rules::kUnitText, AiMessage(ai_msg::Unit))),
      range_(new QCheckBox(Tr(LabelOf("CFG_AI.AI.*.BAND.MODE")), Body())),
      preUpper_(NumberField<CInputNumberFloatApp>(Body())),
      preLower_(NumberField<CInputNumberFloatApp>(Body())),
      postUpper_(NumberField<CInputNumberFloatApp>(Body())),
      postLower_(NumberField<CInputNumberFloatApp>(Body())),
      gain_(NumberField<CInputNumberFloat>(Body())),
      zones_(nullptr) {
    zero_->SetMessage(AiMessage(ai_msg::Zero));
    span_->SetMessage(AiMessage(ai_msg::Span));
    gain_->SetMessage(AiMessage(ai_msg::Gain));
    // Kept in the settings but used by nothing, so not shown.
    gain_->hide();
    // The test ignores the value it is given and judges the whole pair, so a field can turn
    // invalid when its partner changes.
    preUpper_->SetTest([this](double) { return PreHolds(); });
    preLower_->SetTest([this](double) { return PreHolds(); });
    postUpper_->SetTest([this](double) { return PostHolds(); });
    postLower_->SetTest([this](double) { return PostHolds(); });
    // A change to any limit re-judges all four, since the post rule also reads the pre limits.
    for (CInputNumberFloatApp* field : {preUpper_, preLower_, postUpper_, postLower_})
        field->SetOnChange([this] { RecheckRange(); });

    auto* layout = new QHBoxLayout(Body());
    auto* form = new QFormLayout();
    form->addRow(MakeLabel(Body(), LabelOf("CFG_AI.AI.*.NAME")), name_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_AI.AI.*.COMMENT")), comment_);
    AddPercentPair(form, Body(), FieldTextOf("CFG_AI.AI.*.SCALE.ZERO"), zero_,
                   FieldTextOf("CFG_AI.AI.*.SCALE.SPAN"), span_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_AI.AI.*.PLACE")), place_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_AI.AI.*.UNIT")), unit_);
    form->addRow(range_);
    AddPercentPair(form, Body(), FieldTextOf("CFG_AI.AI.*.BAND.PRE_LOWER"), preLower_,
                   FieldTextOf("CFG_AI.AI.*.BAND.PRE_UPPER"), preUpper_);
    AddPercentPair(form, Body(), FieldTextOf("CFG_AI.AI.*.BAND.PST_LOWER"), postLower_,
                   FieldTextOf("CFG_AI.AI.*.BAND.PST_UPPER"), postUpper_);
    auto* left = new QVBoxLayout();
    left->addLayout(form);
    left->addStretch();
    layout->addLayout(left);

    // Numbers and texts in the order of the message table; the range limit fields are judged by
    // the page's rules, after the zones.
    Controls().AddText(name_);
    Controls().AddText(comment_);
    Controls().AddNumber(zero_);
    Controls().AddNumber(span_);
    Controls().AddNumber(gain_);
    Controls().AddOther(place_);
    Controls().AddText(unit_);
    Controls().AddOther(range_);
    // Lower before upper, matching the left-to-right order of each row.
    for (QWidget* field : {preLower_, preUpper_, postLower_, postUpper_})
        Controls().AddOther(field);
    // The zone area gets the page's control set and the message table. It reads the alarm block of
    // whichever entry is current when called, so it follows row changes without being rebuilt.
    zones_ = new CZoneArea(
        Controls(), &AiMessage,
        [this]() -> AlarmSettings& { return settings_.ALARM.AI[Current()]; }, Body());
    layout->addWidget(zones_, 0, Qt::AlignTop);
    connect(range_, &QCheckBox::toggled, this, [this] { RefreshRange(); });
    // Runs last because LoadEntry uses every field and the zone area.
    Start();
}

bool CAiPage::PreHolds() const {
    // With the limits switched off, the rule holds whatever the fields contain.
    return !range_->isChecked() || PreRangeHolds(Typed(preUpper_), Typed(preLower_));
}

bool CAiPage::PostHolds() const {
    // The post pair is judged against the typed pre pair as well.
    return !range_->isChecked() ||
           PostRangeHolds(Typed(postUpper_), Typed(postLower_), Typed(preUpper_), Typed(preLower_));
}

void CAiPage::RecheckRange() {
    for (CInputNumberFloatApp* field : {preUpper_, preLower_, postUpper_, postLower_})
        field->Recheck();
}

void CAiPage::RefreshRange() {
    // Judge first: a field disabled while invalid would fall back to its initial value.
    RecheckRange();
    const bool on = range_->isChecked();
    // Disabled fields keep their values, and SaveFields still stores them.
    for (CInputNumberFloatApp* field : {preUpper_, preLower_, postUpper_, postLower_})
        field->setEnabled(on);
}

void CAiPage::LoadEntry(int entry) {
    const AiSettings& ai = settings_.CFG_AI[entry];
    name_->SetField(ai.NAME);
    comment_->SetField(ai.COMMENT);
    ShowStored(zero_, ai.ZERO);
    ShowStored(span_, ai.SPAN);
    ShowStored(gain_, ai.GAIN);
    place_->Select(ai.PLACE);
    unit_->SetField(ai.UNIT);
    {
        // Blocked so that setting the box does not run RefreshRange before the limit fields are
        // loaded; RefreshRange runs once at the end instead.
        const QSignalBlocker quiet(range_);
        range_->setChecked(ai.MODE == OnOff::Enable);
    }
    ShowStored(preUpper_, ai.PRE_UPPER);
    ShowStored(preLower_, ai.PRE_LOWER);
    ShowStored(postUpper_, ai.PST_UPPER);
    ShowStored(postLower_, ai.PST_LOWER);
    RefreshRange();
    // The alarm zones come from the same entry index as the channel.
    zones_->Load(settings_.ALARM.AI[entry]);
}

void CAiPage::SaveEntry(int entry) {
    SaveFields(settings_.CFG_AI[entry], settings_.ALARM.AI[entry]);
}

// Shared by SaveEntry and CheckRules, so the rules judge exactly what would be stored. A text
// whose UTF-8 form does not fit leaves its field unchanged, because GetField's result is not
// checked.
void CAiPage::SaveFields(AiSettings& ai, AlarmSettings& alarm) const {
    name_->GetField(ai.NAME);
    comment_->GetField(ai.COMMENT);
    ai.ZERO = zero_->Value();
    ai.SPAN = span_->Value();
    ai.GAIN = gain_->Value();
    // Stored() is the item position plus the combo's base, narrowed to the field's int16_t.
    ai.PLACE = static_cast<int16_t>(place_->Stored());
    unit_->GetField(ai.UNIT);
    ai.MODE = range_->isChecked() ? OnOff::Enable : OnOff::Disable;
    ai.PRE_UPPER = preUpper_->Value();
    ai.PRE_LOWER = preLower_->Value();
    ai.PST_UPPER = postUpper_->Value();
    ai.PST_LOWER = postLower_->Value();
    zones_->Save(alarm);
}

QString CAiPage::CheckRules() const {
    // Works on copies, so judging never changes the dialog's settings.
    AiSettings ai = settings_.CFG_AI[Current()];
    AlarmSettings alarm = settings_.ALARM.AI[Current()];
    SaveFields(ai, alarm);
    // A range limit field refused as typed breaks its rule, whatever value it held last.
    for (const auto& [field, value] :
         {std::pair{preUpper_, &ai.PRE_UPPER}, std::pair{preLower_, &ai.PRE_LOWER},
          std::pair{postUpper_, &ai.PST_UPPER}, std::pair{postLower_, &ai.PST_LOWER}}) {
        if (!field->IsValid())
            *value = std::numeric_limits<double>::quiet_NaN();
    }
    // The fault's message comes in the dialog's language; no fault gives an empty string, which
    // passes.
    return FaultText(AiRulesFault(ai, alarm, Current(), DialogLanguage()));
}

void CAiPage::CopyEntry(int entry) {
    // clip_ takes both the channel block and its alarm block, so a paste restores them together.
    clip_.Copy(settings_.CFG_AI[entry], settings_.ALARM.AI[entry]);
}

void CAiPage::PasteEntry(int entry) {
    clip_.Paste(settings_.CFG_AI[entry], settings_.ALARM.AI[entry]);
}

}  // namespace vantrel
