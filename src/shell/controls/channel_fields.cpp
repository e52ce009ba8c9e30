/*
 * Small builders shared by the channel pages: text fields made from a rule or from a plain
 * character count, a width fitted to a digit count, float fields reset to a stored value, and the
 * list of decimal places.
 */
#include "shell/controls/channel_fields.h"

#include <QLineEdit>

#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/select_controls.h"

namespace vantrel {

namespace {

// The highest PLACE the schema accepts; MakePlaceList adds one entry for each value from 0 up to
// it.
constexpr auto kMaxPlace = static_cast<int>(schema::kPlace.upper);
// Room for the frame and the caret beside the text.
constexpr int kFieldMargin = 12;

}  // namespace

CInputString* MakeTextField(QWidget* parent, const TextRule& rule, const Text& message) {
    auto* field = new CInputString(parent);
    field->SetRule(rule);
    field->SetMessage(message);
    return field;
}

CInputString* MakeTextField(QWidget* parent, int characters) {
    auto* field = new CInputString(parent);
    field->SetMaxLength(characters);
    return field;
}

// Width is the width of '0' times the count, plus the margin. For example, a '0' of 7 px and
// kValueChars 12 give 84 + 12 = 96 px.
void FitCharacters(QLineEdit* field, int characters) {
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters +
                           kFieldMargin);
}

// SetRange stores `value` as the field's initial value, so a field disabled while invalid shows
// this stored value again.
void ShowStored(CInputNumberFloat* field, double value) {
    field->SetRange(-kValueLimit, kValueLimit, value);
}

// Entry i shows the number i, so an entry's index equals the place count it stands for.
CSelectCombo* MakePlaceList(QWidget* parent) {
    auto* list = new CSelectCombo(parent);
    for (int place = 0; place <= kMaxPlace; ++place)
        list->AddItem(QString::number(place));
    return list;
}

}  // namespace vantrel
