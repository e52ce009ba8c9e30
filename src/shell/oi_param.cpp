/*
 * Provides the editors for OI function operands. COiParam pairs a source list with a channel list
 * and a constant. Refresh resizes the channel list to the chosen source and enables either the
 * channel or the constant. Load selects the source, refreshes, then selects the channel, so the
 * list has the right length first. COiParamAiOi offers only AI or OI with a fixed AI-sized channel
 * list.
 */
#include "shell/oi_param.h"

#include <QHBoxLayout>

namespace vantrel {

namespace {

// Bound of the constant's range, applied symmetrically.
constexpr double kConstantLimit = 1e10;

void FillChannels(CSelectCombo* list, int count) {
    // Read before the list is cleared so the same position can be restored afterwards.
    const int keep = list->currentIndex();
    // A list already of the right size is left as it is, keeping its selection.
    if (list->count() == count)
        return;
    list->clear();
    for (int i = 1; i <= count; ++i)
        list->AddItem(QString::number(i));
    // A kept index beyond the new count falls back to the first channel.
    list->setCurrentIndex(keep >= 0 && keep < count ? keep : 0);
}

}  // namespace

COiParam::COiParam(QWidget* parent)
    : QWidget(parent),
      source_(new CSelectCombo(this)),
      channel_(new CSelectCombo(this)),
      constant_(new CInputNumberFloat(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* name : {"Const", "AI", "DI", "OI"})
        source_->AddItem(QString::fromLatin1(name));
    FillChannels(channel_, kAiCount);
    constant_->SetRange(-kConstantLimit, kConstantLimit, 0);
    layout->addWidget(source_);
    layout->addWidget(channel_);
    layout->addWidget(constant_);
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Refresh();
}

void COiParam::Refresh() {
    // The source list's stored value is taken directly as an OperandSource.
    const auto source = static_cast<OperandSource>(source_->Stored());
    // Only DI uses the DI channel count; every other source, including Const and OI, gets the AI
    // count.
    FillChannels(channel_, source == OperandSource::Di ? kDiCount : kAiCount);
    channel_->setEnabled(source != OperandSource::Const);
    constant_->setEnabled(source == OperandSource::Const);
}

void COiParam::Load(const OiOperand& operand) {
    source_->Select(static_cast<int>(operand.CH_TYPE));
    // Must come before selecting the channel, because the source decides how many channels the
    // list holds.
    Refresh();
    channel_->Select(operand.CH_NO);
    constant_->SetValue(operand.CONST);
}

void COiParam::Save(OiOperand& operand) const {
    operand.CH_TYPE = static_cast<OperandSource>(source_->Stored());
    operand.CH_NO = static_cast<uint16_t>(channel_->Stored());
    // An invalid constant is not written, so the operand keeps its previous constant.
    if (constant_->IsValid())
        operand.CONST = constant_->Value();
}

bool COiParam::IsValid() const {
    // A disabled constant never makes the operand invalid.
    return !constant_->isEnabled() || constant_->IsValid();
}

COiParamAiOi::COiParamAiOi(QWidget* parent)
    : QWidget(parent), source_(new CSelectCombo(this)), channel_(new CSelectCombo(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    source_->AddItem(QStringLiteral("AI"));
    source_->AddItem(QStringLiteral("OI"));
    FillChannels(channel_, kAiCount);
    layout->addWidget(source_);
    layout->addWidget(channel_);
}

void COiParamAiOi::Load(const OiOperand& operand) {
    // Every source other than OI is shown as AI.
    source_->Select(operand.CH_TYPE == OperandSource::Oi ? 1 : 0);
    channel_->Select(operand.CH_NO);
}

void COiParamAiOi::Save(OiOperand& operand) const {
    // Item 1 is OI and any other value saves as AI.
    operand.CH_TYPE = source_->Stored() == 1 ? OperandSource::Oi : OperandSource::Ai;
    operand.CH_NO = static_cast<uint16_t>(channel_->Stored());
}

}  // namespace vantrel
