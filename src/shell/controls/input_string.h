#pragma once

#include <QLineEdit>
#include <cstring>
#include <string_view>

#include "config/settings_text.h"
#include "settings_rules/field_rules.h"
#include "settings_rules/text_rules.h"

namespace vantrel {

struct Text;

// Single-line text field with a character class and a length limit in UTF-16 units. Stored as
// UTF-8 into a fixed settings field, which must hold the text and its terminator.
class CInputString : public QLineEdit {
  public:
    static constexpr int kDefaultMaxLength = 32;

    explicit CInputString(QWidget* parent = nullptr, CharClass charClass = CharClass::Any);

    void SetMaxLength(int characters);
    void SetMinLength(int characters) { minLength_ = characters; }
    // Bytes of the settings field the text is stored in (terminator included); 0: unchecked.
    void SetByteCapacity(size_t bytes) { byteCapacity_ = bytes; }
    // The length and capacity of a field's rule (its class is the field's own).
    void SetRule(const TextRule& rule) {
        SetMaxLength(rule.characters);
        SetByteCapacity(rule.bytes);
        SetMinLength(rule.required ? 1 : 0);
    }
    void SetMessage(const Text& message) { message_ = &message; }
    void SetMessage(const Text&&) = delete;  // the field keeps a reference
    const Text* Message() const { return message_; }

    // Long enough and, once stored as UTF-8, fitting its settings field.
    bool IsValid() const;
    bool Accepts(QChar c) const;

    void SetUtf8(std::string_view text);
    template <size_t N>
    void SetField(const char (&field)[N]) {
        SetUtf8(TextOf(field));
    }
    // Stores the text; false (field untouched) when its UTF-8 form does not fit.
    template <size_t N>
    bool GetField(char (&field)[N]) const {
        const QByteArray utf8 = text().toUtf8();
        if (static_cast<size_t>(utf8.size()) + 1 > N)
            return false;
        std::memcpy(field, utf8.constData(), utf8.size());
        std::memset(field + utf8.size(), 0, N - utf8.size());
        return true;
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnTextChanged(const QString& text);

    CharClass class_;
    int maxLength_ = kDefaultMaxLength;
    int minLength_ = 0;
    size_t byteCapacity_ = 0;
    QString lastAccepted_;
    bool reverting_ = false;
    const Text* message_ = nullptr;
};

}  // namespace vantrel
