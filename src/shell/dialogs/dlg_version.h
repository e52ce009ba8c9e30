#pragma once

#include <QDialog>
#include <array>

#include "io/unit_information.h"

class QLabel;

namespace vantrel {

// The program's version text, as --version prints it: "Vantrel Ver2.0.0.1 (18)".
QString VersionLine();

// The version box (dialog 100): the program's version and the four unit lines.
class CDlgVersion : public QDialog {
  public:
    CDlgVersion(const std::array<UnitInformation, kUnitTableSize>& units, QWidget* parent);
    QLabel* VersionLabel() const { return version_; }
    QLabel* UnitLabel(int index) const { return units_[index]; }

  private:
    QLabel* version_;
    std::array<QLabel*, kUnitTableSize> units_{};
};

}  // namespace vantrel
