/*
 * Number fields built on QLineEdit. keyPressEvent drops characters that cannot belong to a number.
 * OnTextChanged checks each new text against the kind's length cap and pattern and either keeps it
 * or restores the last matching text. Each kind's TestValue then decides the range part of
 * validity, which the background colour shows. SetRange and SetValue go through Show, so text set
 * by the program takes the same checks as typed text. The Int, Uint and Float kinds supply
 * pattern, length, sign and point rules, and the value a field disabled while invalid falls back
 * to.
 */
#include "shell/controls/input_number.h"

#include <QKeyEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantrel {

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

const std::regex& SignedIntegerPattern() {
    // An optional minus, then digits without a leading zero: "-12" and "0" match, "012" does not.
    static const std::regex pattern(R"(^[-]?([1-9]\d*|0)$)", std::regex::ECMAScript);
    return pattern;
}

const std::regex& UnsignedIntegerPattern() {
    // Any run of digits matches, so "007" passes and ParseInteger reads it as 7.
    static const std::regex pattern(R"(^([0-9]\d*|0)$)", std::regex::ECMAScript);
    return pattern;
}

int DecimalDigits(uint64_t magnitude) {
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

template <typename T>
bool ParseInteger(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be consumed and must not overflow T, so "12a" or a value beyond T's
    // range fails.
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

// For example, -500..1000 gives 1000, which is 4 digits. Magnitudes from 1.8e19 up are taken as
// UINT64_MAX (20 digits), which keeps the cast to uint64_t in range.
int IntegerDigits(double minimum, double maximum) {
    const double larger = std::max(std::fabs(std::trunc(minimum)), std::fabs(std::trunc(maximum)));
    return DecimalDigits(larger >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(larger));
}

CInputNumber::CInputNumber(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { OnTextChanged(text); });
    // The caret is not recorded while reverting, so putting the old text back does not overwrite
    // the position OnTextChanged restores.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        if (!reverting_)
            lastCaret_ = position;
    });
}

void CInputNumber::Show(const QString& text) {
    // setText with unchanged text emits no textChanged, so validity is recomputed directly; this
    // matters after SetRange changed the range but not the text.
    if (text == this->text()) {
        Evaluate(text.toStdString());
    } else {
        setText(text);
    }
}

void CInputNumber::Recheck() {
    Evaluate(text().toStdString());
}

bool CInputNumber::AcceptsCharacter(QChar c) const {
    if (IsDigit(c))
        return true;
    const QString current = text();
    const QString selected = selectedText();
    if (c == QLatin1Char('-')) {
        // A minus is accepted only at position 0, and only if the text has no minus yet or the
        // selection that will be replaced contains it. With "-12" fully selected, "-" is accepted.
        const int at = hasSelectedText() ? selectionStart() : cursorPosition();
        return AllowsMinus() && at == 0 &&
               (!current.contains(QLatin1Char('-')) || selected.contains(QLatin1Char('-')));
    }
    if (c == QLatin1Char('.')) {
        return AllowsPoint() &&
               (!current.contains(QLatin1Char('.')) || selected.contains(QLatin1Char('.')));
    }
    return false;
}

void CInputNumber::keyPressEvent(QKeyEvent* event) {
    // Enter is accepted without reaching QLineEdit, so it is not passed on to the parent widgets
    // either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys without text, such as the arrows, and control characters below 32, such as backspace,
    // go straight to QLineEdit unfiltered.
    if (typed.isEmpty() || typed.at(0).unicode() < 32) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar c : typed) {
        if (!AcceptsCharacter(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CInputNumber::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled field never stays invalid: it returns to its kind's fallback. SetValidity
        // then recolours, because the colour also depends on the enabled state.
        if (!isEnabled() && !valid_)
            ResetToFallback();
        SetValidity(valid_);
    }
}

void CInputNumber::OnTextChanged(const QString& text) {
    // setText during a revert re-enters here; this early return stops the recursion.
    if (reverting_)
        return;
    const std::string typed = text.toStdString();
    const bool tooLong = text.size() > MaxTextLength();
    // "", "-" and "." are kept as unfinished input, marked invalid. Clearing lastValid_ means a
    // later refused change goes back to an empty field.
    if (!tooLong && (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))) {
        lastValid_.clear();
        SetValidity(false);
    } else if (!tooLong && std::regex_match(typed, PatternFor(typed))) {
        lastValid_ = text;
        SetValidity(TestValue(typed));
    } else {
        // Put the last valid text back, the caret where it was before the refused change.
        reverting_ = true;
        setText(lastValid_);
        setCursorPosition(std::min<int>(lastCaret_, static_cast<int>(lastValid_.size())));
        reverting_ = false;
        Evaluate(lastValid_.toStdString());
    }
    // Runs after every branch, including a revert, so cross-field checks always see the final
    // text.
    if (onChange_)
        onChange_();
}

void CInputNumber::Evaluate(const std::string& text) {
    if (text.empty() || text == "-" || text == "." || !std::regex_match(text, PatternFor(text))) {
        SetValidity(false);
        return;
    }
    SetValidity(TestValue(text));
}

void CInputNumber::SetValidity(bool valid) {
    valid_ = valid;
    QPalette colours = palette();
    const QPalette standard;
    // A default QPalette supplies the standard base colour. Setting both Active and Inactive keeps
    // the colour when the window loses focus, and a disabled field is never shown in red.
    const QColor base = valid_ || !isEnabled() ? standard.color(QPalette::Active, QPalette::Base)
                                               : QColor(kInvalidRed, kInvalidGreen, kInvalidBlue);
    colours.setColor(QPalette::Active, QPalette::Base, base);
    colours.setColor(QPalette::Inactive, QPalette::Base, base);
    setPalette(colours);
}

bool CInputNumberInt::SetRange(int32_t minimum, int32_t maximum, int32_t value) {
    if (minimum > maximum)
        return false;
    minimum_ = minimum;
    maximum_ = maximum;
    SetValue(value);
    return true;
}

void CInputNumberInt::SetValue(int32_t value) {
    Show(QString::number(value));
}

int CInputNumberInt::MaxTextLength() const {
    // A negative minimum adds room for the sign, e.g. -100..50 gives 3 + 1 = 4 characters.
    return IntegerDigits(minimum_, maximum_) + (minimum_ < 0 ? 1 : 0);
}

const std::regex& CInputNumberInt::PatternFor(const std::string&) const {
    return SignedIntegerPattern();
}

bool CInputNumberInt::TestValue(const std::string& text) {
    int64_t parsed = 0;
    // Parsing into int64_t lets a value beyond the int32_t range fail the range test instead of
    // the parse.
    if (!ParseInteger(text, parsed) || parsed < minimum_ || parsed > maximum_)
        return false;
    value_ = static_cast<int32_t>(parsed);
    return true;
}

bool CInputNumberUint::SetRange(uint32_t minimum, uint32_t maximum, uint32_t fallback) {
    if (minimum > maximum)
        return false;
    minimum_ = minimum;
    maximum_ = maximum;
    fallback_ = fallback;
    SetValue(fallback);
    return true;
}

void CInputNumberUint::SetValue(uint32_t value) {
    Show(QString::number(value));
}

int CInputNumberUint::MaxTextLength() const {
    return IntegerDigits(minimum_, maximum_);
}

const std::regex& CInputNumberUint::PatternFor(const std::string&) const {
    return UnsignedIntegerPattern();
}

bool CInputNumberUint::TestValue(const std::string& text) {
    uint64_t parsed = 0;
    if (!ParseInteger(text, parsed) || parsed < minimum_ || parsed > maximum_)
        return false;
    value_ = static_cast<uint32_t>(parsed);
    return true;
}

CInputNumberFloat::CInputNumberFloat(QWidget* parent) : CInputNumber(parent) {
    BuildPatterns();
}

bool CInputNumberFloat::SetRange(double minimum, double maximum, double value) {
    // Written as !(<=) so a NaN bound is refused as well.
    if (!(minimum <= maximum))
        return false;
    minimum_ = minimum;
    maximum_ = maximum;
    initial_ = value;
    // The digit count and patterns are rebuilt before SetValue, so the new value's text is checked
    // against the new range's length and pattern.
    integerDigits_ = IntegerDigits(minimum, maximum);
    BuildPatterns();
    SetValue(value);
    return true;
}

void CInputNumberFloat::SetDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, kMaxDecimals);
    BuildPatterns();
}

void CInputNumberFloat::SetValue(double value) {
    char text[64];
    // For example, 12.5 with 3 decimals becomes "12.500".
    std::snprintf(text, sizeof text, "%.*f", decimals_, value);
    Show(QString::fromLatin1(text));
}

int CInputNumberFloat::MaxTextLength() const {
    // For example, -1000..1000 with 2 decimals gives 4 digits + point + 2 decimals + sign = 8
    // characters.
    return integerDigits_ + (decimals_ > 0 ? 1 + decimals_ : 0) + (minimum_ < 0 ? 1 : 0);
}

void CInputNumberFloat::BuildPatterns() {
    const std::string start = minimum_ < 0 ? "^[-]?" : "^";
    // With 4 integer digits this is [0-9]\d{0,3}, i.e. 1 to 4 digits; leading zeros are not
    // refused here.
    const std::string whole = "([0-9]\\d{0," + std::to_string(integerDigits_ - 1) + "}|0)";
    wholePattern_ = std::regex(start + whole + "$", std::regex::ECMAScript);
    // The whole part is optional, so "12." and "." match; the bare "." is handled by OnTextChanged
    // and Evaluate.
    pointPattern_ = std::regex(start + whole + "?([.])$", std::regex::ECMAScript);
    const std::string fraction =
        "([0-9]\\d{0" + (decimals_ > 1 ? "," + std::to_string(decimals_ - 1) : "") + "}|0)";
    decimalPattern_ =
        std::regex(start + whole + "?([.]?)" + fraction + "$", std::regex::ECMAScript);
}

const std::regex& CInputNumberFloat::PatternFor(const std::string& text) const {
    const size_t point = text.find('.');
    // With 0 decimals every text is checked against the whole-number pattern, so any text with a
    // point fails.
    if (point == std::string::npos || decimals_ == 0)
        return wholePattern_;
    if (point + 1 == text.size())
        return pointPattern_;
    return decimalPattern_;
}

bool CInputNumberFloat::TestValue(const std::string& text) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return false;
    // The value as it is shown: cut to the decimals.
    char shown[64];
    // Printing with decimals_ places and reading back gives the value SetValue would show, so the
    // range test and value_ use exactly that number.
    std::snprintf(shown, sizeof shown, "%.*f", decimals_, parsed);
    parsed = std::strtod(shown, nullptr);
    if (parsed < minimum_ || parsed > maximum_ || !AcceptValue(parsed))
        return false;
    value_ = parsed;
    return true;
}

}  // namespace vantrel
