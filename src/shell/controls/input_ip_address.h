#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <string_view>

#include "config/settings_text.h"

class QLineEdit;

namespace vantrel {

struct Text;

// Four-part IPv4 address field.
class CInputIPAddress : public QWidget {
  public:
    static constexpr int kParts = 4;

    explicit CInputIPAddress(QWidget* parent = nullptr);

    void SetAllowEmpty(bool allow) { allowEmpty_ = allow; }
    void SetMessage(const Text& message) { message_ = &message; }
    void SetMessage(const Text&&) = delete;  // the field keeps a reference
    const Text* Message() const { return message_; }

    // Valid when disabled, empty while allowed to stay empty, or with all four parts filled.
    bool IsValid() const;
    bool IsEmpty() const;

    // "a.b.c.d"; anything else clears the field.
    void SetAddress(std::string_view text);
    // "%d.%d.%d.%d", or "" when empty.
    std::string Address() const;
    void SetOctets(const std::array<uint8_t, kParts>& octets);
    std::array<uint8_t, kParts> Octets() const;
    template <size_t N>
    void GetField(char (&field)[N]) const {
        const std::string text = Address();
        SetText(field, text);
    }

    QLineEdit* Part(int index) const { return parts_[index]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<QLineEdit*, kParts> parts_{};
    bool allowEmpty_ = false;
    const Text* message_ = nullptr;
};

}  // namespace vantrel
