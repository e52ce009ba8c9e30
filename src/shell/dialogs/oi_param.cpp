/*
 * Implements the operand controls of OI function pages. COiParam lets the user pick a source, then
 * either a channel or a constant, and resizes the channel list to the source's channel count.
 * COiParamAiOi offers only AI or OI channels. COiConstChoice maps list positions to values through
 * the field's ChoiceValue. COiConstNumber shows a ranged integer or float constant. ShowStored
 * empties any field whose stored value it cannot show, so validation reports it.
 */
#include "shell/dialogs/oi_param.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// If the count is unchanged, the list and its selection are left alone. Otherwise it is rebuilt as
// "1".."count" and the old position is restored when it still fits, else 0. For example, position
// 5 with a new count of 4 becomes position 0. keep is read before clear() resets the index.
void FillChannels(CSelectCombo* list, int count) {
    const int keep = list->currentIndex();
    if (list->count() == count)
        return;
    list->clear();
    for (int i = 1; i <= count; ++i)
        list->AddItem(QString::number(i));
    list->setCurrentIndex(keep >= 0 && keep < count ? keep : 0);
}

// Const falls to the default of kAiCount; its list is disabled anyway.
int SourceChannels(OperandSource source) {
    switch (source) {
        case OperandSource::Di:
            return kDiCount;
        case OperandSource::Oi:
            return kOiCount;
        default:
            return kAiCount;
    }
}

QHBoxLayout* RowLayout(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A stored value the field cannot show (not a number, or outside its range, which may also be
// too long to type) leaves the field empty, so that it is reported instead of being replaced
// silently. An integer field shows the value truncated.
template <typename Field, typename Value>
void ShowStored(Field* field, double value, Value minimum, Value maximum) {
    // NaN fails both comparisons and so clears the field. static_cast truncates toward zero for
    // integers, so 2.7 shows 2 and -2.7 shows -2.
    if (value >= minimum && value <= maximum) {
        field->SetValue(static_cast<Value>(value));
    } else {
        field->clear();
    }
}

}  // namespace

COiParam::COiParam(QWidget* parent)
    : COiSlotControl(parent),
      source_(new CSelectCombo(this)),
      channel_(new CSelectCombo(this)),
      constant_(new CInputNumberFloat(this)) {
    auto* layout = RowLayout(this);
    for (const char* name : {"Const", "AI", "DI", "OI"})
        source_->AddItem(QString::fromLatin1(name));
    FillChannels(channel_, kAiCount);
    constant_->SetRange(-kOperandLimit, kOperandLimit, 0);
    layout->addWidget(source_);
    layout->addWidget(channel_);
    layout->addWidget(constant_);
    // Each change of source resizes the channel list and switches which control is enabled.
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Refresh();
}

void COiParam::Refresh() {
    const auto source = static_cast<OperandSource>(source_->Stored());
    FillChannels(channel_, SourceChannels(source));
    channel_->setEnabled(source != OperandSource::Const);
    constant_->setEnabled(source == OperandSource::Const);
}

void COiParam::Load(const OiOperand& operand) {
    // The source is selected and the list resized before the channel is chosen, so a DI or OI
    // channel number is looked up in a list of the right length.
    source_->Select(static_cast<int>(operand.CH_TYPE));
    Refresh();
    channel_->Select(operand.CH_NO);
    ShowStored(constant_, operand.CONST, -kOperandLimit, kOperandLimit);
}

void COiParam::Save(OiOperand& operand) const {
    operand.CH_TYPE = static_cast<OperandSource>(source_->Stored());
    operand.CH_NO = static_cast<uint16_t>(channel_->Stored());
    // An invalid constant leaves the stored CONST as it was, while the source and channel are
    // still written.
    if (constant_->IsValid())
        operand.CONST = constant_->Value();
}

bool COiParam::IsValid() const {
    // Only a Const source depends on the constant field; a channel source is always valid.
    return static_cast<OperandSource>(source_->Stored()) != OperandSource::Const ||
           constant_->IsValid();
}

void COiParam::Register(CControlSet& controls) {
    controls.AddOther(source_);
    controls.AddOther(channel_);
    controls.AddNumber(constant_);
}

COiParamAiOi::COiParamAiOi(QWidget* parent)
    : COiSlotControl(parent), source_(new CSelectCombo(this)), channel_(new CSelectCombo(this)) {
    auto* layout = RowLayout(this);
    source_->AddItem(QStringLiteral("AI"));
    source_->AddItem(QStringLiteral("OI"));
    FillChannels(channel_, kAiCount);
    layout->addWidget(source_);
    layout->addWidget(channel_);
}

void COiParamAiOi::Load(const OiOperand& operand) {
    switch (operand.CH_TYPE) {
        case OperandSource::Ai:
            source_->setCurrentIndex(0);
            break;
        case OperandSource::Oi:
            source_->setCurrentIndex(1);
            break;
        default:
            // Index -1 shows no choice, which makes IsValid false until the user picks a source.
            source_->setCurrentIndex(-1);
            break;
    }
    channel_->Select(operand.CH_NO);
}

void COiParamAiOi::Save(OiOperand& operand) const {
    // While invalid, nothing is written, so the operand keeps its stored source and channel.
    if (!IsValid())
        return;
    // Position 1 stands for OI; every other valid position saves AI.
    operand.CH_TYPE = source_->currentIndex() == 1 ? OperandSource::Oi : OperandSource::Ai;
    operand.CH_NO = static_cast<uint16_t>(channel_->Stored());
}

bool COiParamAiOi::IsValid() const {
    return source_->currentIndex() >= 0;
}

void COiParamAiOi::Register(CControlSet& controls) {
    controls.AddOther(source_);
    controls.AddOther(channel_);
}

COiConstChoice::COiConstChoice(const OiPageField& field, QWidget* parent)
    : COiSlotControl(parent), field_(field), list_(new CSelectCombo(this)) {
    RowLayout(this)->addWidget(list_);
    list_->AddItems(field.items);
}

void COiConstChoice::Load(const OiOperand& operand) {
    // The first item is the fallback when no choice matches the stored value.
    list_->setCurrentIndex(0);
    // A channel slot shows channelValue when the field has one; otherwise the constant is
    // truncated before matching. For example, CONST 2.9 selects the item whose ChoiceValue is 2.
    const double stored = operand.CH_TYPE != OperandSource::Const && field_.channelValue
                              ? *field_.channelValue
                              : std::trunc(operand.CONST);
    for (int i = 0; i < list_->count(); ++i) {
        if (field_.ChoiceValue(static_cast<size_t>(i)) == stored) {
            list_->setCurrentIndex(i);
            break;
        }
    }
}

void COiConstChoice::Save(OiOperand& operand) const {
    // Saving always turns the slot into a constant, even if it held a channel before.
    operand.CH_TYPE = OperandSource::Const;
    operand.CONST = field_.ChoiceValue(static_cast<size_t>(list_->currentIndex()));
}

template <typename Field>
COiConstNumber<Field>::COiConstNumber(Value minimum, Value maximum, QWidget* parent)
    : COiSlotControl(parent), minimum_(minimum), maximum_(maximum), field_(new Field(this)) {
    RowLayout(this)->addWidget(field_);
    // The field starts at 0 pulled into the range. For example, a range of 1..10 starts at 1.
    field_->SetRange(minimum, maximum, std::clamp(Value{0}, minimum, maximum));
}

template <typename Field>
void COiConstNumber<Field>::Load(const OiOperand& operand) {
    ShowStored(field_, operand.CONST, minimum_, maximum_);
}

template <typename Field>
void COiConstNumber<Field>::Save(OiOperand& operand) const {
    // An invalid field writes nothing, so the operand keeps its stored source and constant.
    if (!field_->IsValid())
        return;
    operand.CH_TYPE = OperandSource::Const;
    operand.CONST = field_->Value();
}

template class COiConstNumber<CInputNumberInt>;
template class COiConstNumber<CInputNumberFloat>;

}  // namespace vantrel
