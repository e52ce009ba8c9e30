/*
 * Builds the operand page of each OI function type from that type's layout table, behind
 * CreateOiFunctionPage. MakeSlotControl picks a control class from each field's kind. The page
 * keeps the controls in field order, so slots_[i] pairs with layout_.fields[i]. Load and Save
 * reach only the slots the layout names, through SlotOf. Validate first checks each control, then
 * runs the function's rules on a scratch OiSettings built from what the page shows.
 */
#include "shell/dialogs/oi_function_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "settings_rules/channel_rules.h"
#include "settings_rules/oi_function_layouts.h"
#include "shell/controls/language.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/oi_param.h"

namespace vantrel {

namespace {

// Number, and any kind not listed here, falls out of the switch to a float field.
COiSlotControl* MakeSlotControl(const OiPageField& field, QWidget* parent) {
    switch (field.kind) {
        case FieldKind::Operand:
            return new COiParam(parent);
        case FieldKind::AiOiOperand:
            return new COiParamAiOi(parent);
        case FieldKind::Choice:
            return new COiConstChoice(field, parent);
        case FieldKind::Integer:
            // Integer fields get the layout's range narrowed to int32_t.
            return new COiConstInteger(static_cast<int32_t>(field.minimum),
                                       static_cast<int32_t>(field.maximum), parent);
        case FieldKind::Number:
            break;
    }
    return new COiConstFloat(field.minimum, field.maximum, parent);
}

// The operand page of one function, built from its layout: the formula on top, one row per
// field (label, control, unit) and the note below. Slots the function does not read are never
// touched, so a page saves exactly the operands its function uses.
class COiFunctionPage : public CSubDialogChild {
  public:
    COiFunctionPage(OiType type, QWidget* parent);
    void Load(const OiSettings* source) override;
    void Save(OiSettings& target) const override;
    InvalidField Validate() const override;

  private:
    // The control of the slot a fault names.
    QWidget* FocusFor(const SettingsFault& fault) const;

    OiType type_;
    // A reference to the layout table, kept for the page's whole life.
    const OiPageLayout& layout_;
    std::vector<COiSlotControl*> slots_;  // one per field, in page order
};

COiFunctionPage::COiFunctionPage(OiType type, QWidget* parent)
    : CSubDialogChild(parent), type_(type), layout_(OiPageLayoutFor(type)) {
    auto* column = new QVBoxLayout(this);
    // A layout with no English formula text gets no formula label; the unit and the note are
    // tested the same way.
    if (layout_.formula.en) {
        QLabel* formula = MakeLabel(this, layout_.formula);
        formula->setObjectName(QStringLiteral("formula"));
        column->addWidget(formula);
    }
    auto* rows = new QGridLayout();
    column->addLayout(rows);
    for (const OiPageField& field : layout_.fields) {
        // The row is read before push_back, so the row number equals the field's index.
        const int row = static_cast<int>(slots_.size());
        COiSlotControl* control = MakeSlotControl(field, this);
        control->setObjectName(QString::fromStdString(SlotName(field.slot)));
        control->SetMessage(field.Message());
        // Adds the slot's inner controls to the page's own control set.
        control->Register(controls_);
        rows->addWidget(MakeLabel(this, field.label), row, 0);
        rows->addWidget(control, row, 1);
        if (field.unit.en)
            rows->addWidget(MakeLabel(this, field.unit), row, 2);
        slots_.push_back(control);
    }
    if (layout_.note.en) {
        QLabel* note = MakeLabel(this, layout_.note);
        note->setObjectName(QStringLiteral("note"));
        column->addWidget(note);
    }
    column->addStretch();
    // A new page starts with every field's initial value; callers that have a stored channel load
    // it again afterwards.
    Load(nullptr);
}

void COiFunctionPage::Load(const OiSettings* source) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const OiPageField& field = layout_.fields[i];
        // With no source, each field's own initial value is shown.
        slots_[i]->Load(source ? SlotOf(*source, field.slot) : field.initial);
    }
}

void COiFunctionPage::Save(OiSettings& target) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i]->Save(SlotOf(target, layout_.fields[i].slot));
}

QWidget* COiFunctionPage::FocusFor(const SettingsFault& fault) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        // A fault is matched when its field path contains "/PARAM_<slot name>/". The first match
        // in page order wins, and no match gives nullptr.
        const std::string element = "/PARAM_" + SlotName(layout_.fields[i].slot) + "/";
        if (fault.field.find(element) != std::string::npos)
            return slots_[i]->FocusTarget();
    }
    return nullptr;
}

InvalidField COiFunctionPage::Validate() const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]->IsValid())
            return {slots_[i]->FocusTarget(), Tr(layout_.fields[i].Message())};
    }
    // Starts value-initialized, with TYPE set to this page's function. Save then fills only the
    // slots the page shows, so every other slot keeps its zero default.
    OiSettings shown{};
    shown.TYPE = type_;
    Save(shown);
    // The page does not know its channel; the fault's message and slot are what it reports.
    if (const FaultResult fault = OiFunctionFault(shown, 0, DialogLanguage()))
        return {FocusFor(*fault), FaultText(fault)};
    return {};
}

}  // namespace

CSubDialogChild* CreateOiFunctionPage(OiType type, QWidget* parent) {
    return new COiFunctionPage(type, parent);
}

}  // namespace vantrel
