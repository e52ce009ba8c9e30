/*
 * Converts between 0xRRGGBB numbers and QColor for a swatch button and a preview label. The button
 * keeps the number and paints it through a style sheet; the label paints it through its palette.
 */
#include "shell/controls/color_select.h"

#include <QColorDialog>

namespace vantrel {

// Bits above the low 24 are ignored, e.g. 0x12345678 gives red 0x34, green 0x56, blue 0x78.
QColor ColorOf(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

uint32_t RgbOf(const QColor& color) {
    return (static_cast<uint32_t>(color.red()) << 16) |
           (static_cast<uint32_t>(color.green()) << 8) | static_cast<uint32_t>(color.blue());
}

CColorSelect::CColorSelect(QWidget* parent) : QPushButton(parent) {
    setFixedSize(48, 20);
    connect(this, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an invalid QColor, which leaves the current colour unchanged.
        const QColor chosen = QColorDialog::getColor(ColorOf(rgb_), this);
        if (chosen.isValid())
            SetColor(RgbOf(chosen));
    });
    SetColor(0);
}

void CColorSelect::SetColor(uint32_t rgb) {
    // The top byte is dropped so Color() returns only 0xRRGGBB.
    rgb_ = rgb & 0xFFFFFF;
    setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(ColorOf(rgb_).name()));
}

void CStaticText::SetColor(uint32_t rgb) {
    // Without auto-fill, a QLabel does not paint its Window role, so the colour would not show.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorOf(rgb));
    setPalette(colours);
}

}  // namespace vantrel
