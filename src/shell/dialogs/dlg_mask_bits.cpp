/*
 * Shows one check box per low bit of the referenced mask, four to a row, each checked from its
 * bit; Store rebuilds the mask from the boxes and writes it back.
 */
#include "shell/dialogs/dlg_mask_bits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>

#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// With 16 boxes this gives rows 0..3, so the OK/Cancel row lands on row 16 / 4 = 4 and spans all
// four columns.
constexpr int kColumns = 4;

}  // namespace

CDlgMaskBits::CDlgMaskBits(MaskKind kind, uint32_t& mask, QWidget* parent)
    : CNormalDialog(parent), mask_(mask) {
    const bool outputs = kind == MaskKind::AlarmOutput;
    SetCaption(outputs ? kAlarmOutputText : kResetOiText);
    const QString format = outputs ? QStringLiteral("DO%1") : QStringLiteral("OI%1");
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < kBitCount; ++i) {
        boxes_[i] = new QCheckBox(format.arg(i + 1), this);
        boxes_[i]->setChecked((mask >> i) & 1u);
        layout->addWidget(boxes_[i], i / kColumns, i % kColumns);
        Controls().AddOther(boxes_[i]);
    }
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons, kBitCount / kColumns, 0, 1, kColumns);
    Controls().AddOther(buttons);
}

bool CDlgMaskBits::Store() {
    // Bits above the boxes have no outputs or channels behind them; they are kept as stored.
    uint32_t mask = mask_ & ~((1u << kBitCount) - 1u);
    for (int i = 0; i < kBitCount; ++i) {
        if (boxes_[i]->isChecked())
            mask |= 1u << i;
    }
    mask_ = mask;
    return true;
}

}  // namespace vantrel
