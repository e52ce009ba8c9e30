#include "shell/dialogs/oi_function_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "settings_rules/oi_function_layouts.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/oi_param.h"

namespace vantrel {

namespace {

bool SameOperand(const OiOperand& a, const OiOperand& b) {
    if (a.CH_TYPE != b.CH_TYPE)
        return false;
    return a.CH_TYPE == OperandSource::Const ? a.CONST == b.CONST : a.CH_NO == b.CH_NO;
}

COiSlotControl* MakeSlotControl(const OiPageField& field, QWidget* parent) {
    switch (field.kind) {
        case FieldKind::Operand:
            return new COiParam(parent);
        case FieldKind::AiOiOperand:
            return new COiParamAiOi(parent);
        case FieldKind::Choice:
            return new COiConstChoice(field.items, field.values, field.channelValue, parent);
        case FieldKind::Integer:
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
    COiFunctionPage(const OiPageLayout& layout, QWidget* parent);
    void Load(const OiSettings* source) override;
    void Save(OiSettings& target) const override;
    InvalidField Validate() const override;

  private:
    const COiSlotControl* ControlOf(SlotRef slot) const;

    const OiPageLayout& layout_;
    std::vector<COiSlotControl*> slots_;  // one per field, in page order
};

COiFunctionPage::COiFunctionPage(const OiPageLayout& layout, QWidget* parent)
    : CSubDialogChild(parent), layout_(layout) {
    auto* column = new QVBoxLayout(this);
    if (layout_.formula.en) {
        QLabel* formula = MakeLabel(this, layout_.formula);
        formula->setObjectName(QStringLiteral("formula"));
        column->addWidget(formula);
    }
    auto* rows = new QGridLayout();
    column->addLayout(rows);
    for (const OiPageField& field : layout_.fields) {
        const int row = static_cast<int>(slots_.size());
        COiSlotControl* control = MakeSlotControl(field, this);
        control->setObjectName(QString::fromStdString(SlotName(field.slot)));
        control->SetMessage(field.Message());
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
    Load(nullptr);
}

void COiFunctionPage::Load(const OiSettings* source) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const OiPageField& field = layout_.fields[i];
        slots_[i]->Load(source ? SlotOf(*source, field.slot) : field.initial);
    }
}

void COiFunctionPage::Save(OiSettings& target) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i]->Save(SlotOf(target, layout_.fields[i].slot));
}

const COiSlotControl* COiFunctionPage::ControlOf(SlotRef slot) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotRef at = layout_.fields[i].slot;
        if (at.bank == slot.bank && at.index == slot.index)
            return slots_[i];
    }
    return nullptr;
}

InvalidField COiFunctionPage::Validate() const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]->IsValid())
            return {slots_[i]->FocusTarget(), Tr(layout_.fields[i].Message())};
    }
    for (const DistinctRule& rule : layout_.rules) {
        const COiSlotControl* first = ControlOf(rule.first);
        const COiSlotControl* second = ControlOf(rule.second);
        OiOperand a{};
        OiOperand b{};
        first->Save(a);
        second->Save(b);
        if (SameOperand(a, b))
            return {second->FocusTarget(), Tr(rule.message)};
    }
    return {};
}

}  // namespace

CSubDialogChild* CreateOiFunctionPage(OiType type, QWidget* parent) {
    return new COiFunctionPage(OiPageLayoutFor(type), parent);
}

}  // namespace vantrel
