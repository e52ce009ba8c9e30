#pragma once

#include <array>
#include <cstdint>

#include "shell/controls/normal_dialog.h"

class QCheckBox;

namespace vantrel {

// What the 16 bits of a mask select.
enum class MaskKind {
    AlarmOutput,  // a zone's DO mask: "DO1".."DO16"
    ResetOi,      // a RESET_OI mask: "OI1".."OI16"
};

// 16 check boxes; box n sets bit n-1 of the mask. Keeps its own copy and writes it back on OK.
class CDlgMaskBits : public CNormalDialog {
  public:
    static constexpr int kBitCount = 16;

    CDlgMaskBits(MaskKind kind, uint32_t& mask, QWidget* parent);
    QCheckBox* Box(int index) const { return boxes_[index]; }

  protected:
    bool Store() override;

  private:
    uint32_t& mask_;
    std::array<QCheckBox*, kBitCount> boxes_{};
};

}  // namespace vantrel
