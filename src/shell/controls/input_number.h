#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>

#include "config/config_schema.h"
#include "settings_rules/field_rules.h"

namespace vantrel {

struct Text;

// Background of a field whose content is invalid.
inline constexpr int kInvalidRed = 255;
inline constexpr int kInvalidGreen = 241;
inline constexpr int kInvalidBlue = 0;

// Single-line number field: refuses malformed text while it is typed, keeps the last text that
// matched its pattern and shows an out-of-range value by colour.
class CInputNumber : public QLineEdit {
  public:
    explicit CInputNumber(QWidget* parent = nullptr);

    bool IsValid() const { return valid_; }
    void SetMessage(const Text& message) { message_ = &message; }
    void SetMessage(const Text&&) = delete;  // the field keeps a reference
    const Text* Message() const { return message_; }
    // Called after every change of the text (dialogs recolour their cross-field rules).
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // Recomputes validity from the current text (when an outside rule changed).
    void Recheck();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Kind-specific parts.
    virtual bool AllowsMinus() const = 0;
    virtual bool AllowsPoint() const { return false; }
    virtual int MaxTextLength() const = 0;
    virtual const std::regex& PatternFor(const std::string& text) const = 0;
    // Parses a matching text into the value; false when it overflows or lies outside the range.
    virtual bool TestValue(const std::string& text) = 0;
    virtual void ResetToFallback() = 0;

    // Shows a formatted text as the new content.
    void Show(const QString& text);

  private:
    bool AcceptsCharacter(QChar c) const;
    void OnTextChanged(const QString& text);
    void Evaluate(const std::string& text);
    void SetValidity(bool valid);

    QString lastValid_;
    int lastCaret_ = 0;
    bool valid_ = false;
    bool reverting_ = false;
    const Text* message_ = nullptr;
    std::function<void()> onChange_;
};

// Integer digits of the larger magnitude of a range's bounds (at least 1).
int IntegerDigits(double minimum, double maximum);

class CInputNumberInt : public CInputNumber {
  public:
    using CInputNumber::CInputNumber;
    // Refused (false) when minimum > maximum; shows value.
    bool SetRange(int32_t minimum, int32_t maximum, int32_t value);
    void SetValue(int32_t value);
    int32_t Value() const { return value_; }

  protected:
    bool AllowsMinus() const override { return minimum_ < 0; }
    int MaxTextLength() const override;
    const std::regex& PatternFor(const std::string& text) const override;
    bool TestValue(const std::string& text) override;
    void ResetToFallback() override { SetValue(0); }

  private:
    int32_t minimum_ = INT32_MIN;
    int32_t maximum_ = INT32_MAX;
    int32_t value_ = 0;
};

class CInputNumberUint : public CInputNumber {
  public:
    using CInputNumber::CInputNumber;
    // Refused (false) when minimum > maximum; shows the fallback, which a field disabled while
    // invalid returns to.
    bool SetRange(uint32_t minimum, uint32_t maximum, uint32_t fallback);
    // A settings field's accepted range from the schema.
    bool SetRange(Range range, uint32_t fallback) {
        return SetRange(static_cast<uint32_t>(range.lower), static_cast<uint32_t>(range.upper),
                        fallback);
    }
    // A field's rule: its range and fallback.
    bool SetRule(const IntegerRule& rule) {
        return SetRange(rule.range, static_cast<uint32_t>(rule.fallback));
    }
    void SetValue(uint32_t value);
    uint32_t Value() const { return value_; }

  protected:
    bool AllowsMinus() const override { return false; }
    int MaxTextLength() const override;
    const std::regex& PatternFor(const std::string& text) const override;
    bool TestValue(const std::string& text) override;
    void ResetToFallback() override { SetValue(fallback_); }

  private:
    uint32_t minimum_ = 0;
    uint32_t maximum_ = UINT32_MAX;
    uint32_t fallback_ = 0;
    uint32_t value_ = 0;
};

class CInputNumberFloat : public CInputNumber {
  public:
    static constexpr int kDefaultIntegerDigits = 11;
    static constexpr int kMaxDecimals = 3;

    explicit CInputNumberFloat(QWidget* parent = nullptr);
    // Refused (false) when minimum > maximum; shows value, which a field disabled while invalid
    // returns to.
    bool SetRange(double minimum, double maximum, double value);
    // 0..3 decimals shown and accepted (default 3); set before SetRange.
    void SetDecimals(int decimals);
    void SetValue(double value);
    double Value() const { return value_; }

  protected:
    bool AllowsMinus() const override { return minimum_ < 0; }
    bool AllowsPoint() const override { return decimals_ > 0; }
    int MaxTextLength() const override;
    const std::regex& PatternFor(const std::string& text) const override;
    bool TestValue(const std::string& text) override;
    void ResetToFallback() override { SetValue(initial_); }
    // Further test of a value inside the range.
    virtual bool AcceptValue(double) const { return true; }

  private:
    void BuildPatterns();

    double minimum_ = -1e10;
    double maximum_ = 1e10;
    double initial_ = 0;
    double value_ = 0;
    int decimals_ = kMaxDecimals;
    int integerDigits_ = kDefaultIntegerDigits;
    std::regex wholePattern_;
    std::regex pointPattern_;
    std::regex decimalPattern_;
};

// Float field with a further validity test supplied by its dialog.
class CInputNumberFloatApp : public CInputNumberFloat {
  public:
    using Test = std::function<bool(double value)>;
    using CInputNumberFloat::CInputNumberFloat;
    void SetTest(Test test) { test_ = std::move(test); }

  protected:
    bool AcceptValue(double value) const override { return !test_ || test_(value); }

  private:
    Test test_;
};

}  // namespace vantrel
