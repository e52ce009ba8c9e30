#pragma once

#include <QLabel>
#include <QPushButton>
#include <cstdint>

namespace vantrel {

// Colour swatch; a click opens the colour chooser with the current colour.
class CColorSelect : public QPushButton {
  public:
    explicit CColorSelect(QWidget* parent = nullptr);
    void SetColor(uint32_t rgb);
    uint32_t Color() const { return rgb_; }  // 0xRRGGBB

  private:
    uint32_t rgb_ = 0;
};

// Label whose text and colour the dialog sets (colour previews).
class CStaticText : public QLabel {
  public:
    using QLabel::QLabel;
    void SetColor(uint32_t rgb);
};

QColor ColorOf(uint32_t rgb);
uint32_t RgbOf(const QColor& color);

}  // namespace vantrel
