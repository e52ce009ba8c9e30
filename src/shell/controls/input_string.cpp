/*
 * Filters a single-line field so its text holds only accepted characters and at most maxLength_
 * UTF-16 units. Key presses are refused before QLineEdit sees them. Any other change, such as a
 * paste or setText, is caught afterwards in OnTextChanged, which falls back to the last accepted
 * text or truncates. IsValid then judges the minimum length and whether the UTF-8 form fits the
 * settings field.
 */
#include "shell/controls/input_string.h"

#include <QKeyEvent>

namespace vantrel {

CInputString::CInputString(QWidget* parent, CharClass charClass)
    : QLineEdit(parent), class_(charClass) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { OnTextChanged(text); });
}

void CInputString::SetMaxLength(int characters) {
    maxLength_ = characters;
    // Applies the new limit to the current text at once, so a shorter limit truncates it.
    OnTextChanged(text());
}

bool CInputString::Accepts(QChar c) const {
    return InCharClass(c.unicode(), class_);
}

bool CInputString::IsValid() const {
    const QString current = text();
    if (current.size() < minLength_)
        return false;
    // The +1 is the terminator. With a 4-byte field, "abc" (3+1) fits and "abcd" (4+1) does not. A
    // capacity of 0 skips the check.
    return byteCapacity_ == 0 || static_cast<size_t>(current.toUtf8().size()) + 1 <= byteCapacity_;
}

void CInputString::SetUtf8(std::string_view text) {
    setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CInputString::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys with no text or a control character, such as Backspace, Enter or Tab, go through to
    // QLineEdit unfiltered.
    if (typed.isEmpty() || typed.at(0).unicode() < 32) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A selection is replaced by what is typed, so it does not count. With limit 32, 32 units and
    // 2 of them selected, typing is still allowed.
    const bool full = text().size() - selectedText().size() >= maxLength_;
    for (const QChar c : typed) {
        if (full || !Accepts(c)) {
            // Accepting the event swallows the key, so QLineEdit never inserts it.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CInputString::OnTextChanged(const QString& text) {
    // Guards against the setText below, which emits textChanged again.
    if (reverting_)
        return;
    QString kept = text;
    for (const QChar c : text) {
        if (!Accepts(c)) {
            // A single refused character drops the whole change, not just that character.
            kept = lastAccepted_;
            break;
        }
    }
    if (kept.size() > maxLength_) {
        kept.truncate(maxLength_);
        // Never split a character outside the basic plane.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    lastAccepted_ = kept;
    if (kept != text) {
        reverting_ = true;
        // The caret is taken before setText, which moves it, and is clamped to the new length.
        const int caret = std::min<int>(cursorPosition(), static_cast<int>(kept.size()));
        setText(kept);
        setCursorPosition(caret);
        reverting_ = false;
    }
}

}  // namespace vantrel
