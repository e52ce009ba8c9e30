/*
 * Edits an IPv4 address in four QLineEdit parts separated by dot labels. Each part's validator and
 * length cap keep it to 0..255 and three characters. An event filter moves the focus on "."; the
 * rest converts between the parts and dotted text or an octet array, and tells empty, partial and
 * complete addresses apart.
 */
#include "shell/controls/input_ip_address.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include "config/settings_text.h"

namespace vantrel {

namespace {
constexpr int kOctetMax = 255;
constexpr int kOctetDigits = 3;
}  // namespace

CInputIPAddress::CInputIPAddress(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < kParts; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* part = new QLineEdit(this);
        part->setValidator(new QIntValidator(0, kOctetMax, part));
        part->setMaxLength(kOctetDigits);
        part->setAlignment(Qt::AlignCenter);
        // Wide enough for four zeros plus 8 px of frame, so three digits show without scrolling.
        part->setFixedWidth(part->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        // The filter lets this widget see each part's key presses before the part handles them.
        part->installEventFilter(this);
        layout->addWidget(part);
        parts_[i] = part;
    }
    // Focusing the whole widget, as MoveFocus does with setFocus, lands in the first part.
    setFocusProxy(parts_[0]);
}

bool CInputIPAddress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // "." or a full part moves on to the next part, as in the platform's address control.
        if (key->text() == QLatin1String(".")) {
            for (int i = 0; i + 1 < kParts; ++i) {
                if (watched == parts_[i]) {
                    parts_[i + 1]->setFocus();
                    parts_[i + 1]->selectAll();
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CInputIPAddress::IsEmpty() const {
    for (const QLineEdit* part : parts_) {
        if (!part->text().isEmpty())
            return false;
    }
    return true;
}

// A partial address such as "192.168..1" is invalid even when empty fields are allowed; only all
// four parts empty counts as empty.
bool CInputIPAddress::IsValid() const {
    if (!isEnabled())
        return true;
    if (IsEmpty())
        return allowEmpty_;
    for (const QLineEdit* part : parts_) {
        if (part->text().isEmpty() || part->text().toInt() > kOctetMax)
            return false;
    }
    return true;
}

void CInputIPAddress::SetAddress(std::string_view text) {
    const QStringList fields =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split('.');
    bool ok = fields.size() == kParts;
    for (int i = 0; ok && i < kParts; ++i) {
        const int value = fields[i].toInt(&ok);
        ok = ok && value >= 0 && value <= kOctetMax;
    }
    for (int i = 0; i < kParts; ++i) {
        parts_[i]->setText(ok ? QString::number(fields[i].toInt()) : QString());
    }
}

std::string CInputIPAddress::Address() const {
    if (IsEmpty())
        return {};
    const auto octets = Octets();
    return std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' +
           std::to_string(octets[2]) + '.' + std::to_string(octets[3]);
}

void CInputIPAddress::SetOctets(const std::array<uint8_t, kParts>& octets) {
    for (int i = 0; i < kParts; ++i)
        parts_[i]->setText(QString::number(octets[i]));
}

// An empty part reads as 0. The clamp to 255 keeps the cast to uint8_t from wrapping.
std::array<uint8_t, CInputIPAddress::kParts> CInputIPAddress::Octets() const {
    std::array<uint8_t, kParts> octets{};
    for (int i = 0; i < kParts; ++i) {
        octets[i] = static_cast<uint8_t>(std::min(parts_[i]->text().toInt(), kOctetMax));
    }
    return octets;
}

}  // namespace vantrel
