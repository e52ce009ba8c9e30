#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config_schema.h"
#include "settings_rules/field_rules.h"

class QLineEdit;
class QWidget;

namespace vantrel {

class CInputNumberFloat;
class CInputString;
class CSelectCombo;
struct Text;

// Characters the channel pages accept in their text fields.
using field_rules::kChannelNameChars;
using field_rules::kDispChars;
using field_rules::kMessageChars;
using field_rules::kUnitChars;
// Zone and DI delays in 0.1 s ticks.
inline constexpr auto kDelayMax = static_cast<uint32_t>(field_rules::kDelay.range.upper);
// Every value a float field of a channel page accepts lies within plus or minus this.
using field_rules::kValueLimit;

// A text field following `rule`; `message` (kept by reference) reports a text that does not fit
// its settings field.
CInputString* MakeTextField(QWidget* parent, const TextRule& rule, const Text& message);
// A text field that always fits its settings field, so it needs no message.
CInputString* MakeTextField(QWidget* parent, int characters);

// Characters a value field shows without scrolling ("-1234567.123").
inline constexpr int kValueChars = 12;
// Makes the field wide enough for `characters` digits.
void FitCharacters(QLineEdit* field, int characters);

// Shows a stored value (within plus or minus kValueLimit), which the field also returns to when
// it is disabled while invalid.
void ShowStored(CInputNumberFloat* field, double value);

// "Number of decimal places": "0".."3", stored as PLACE.
CSelectCombo* MakePlaceList(QWidget* parent);

}  // namespace vantrel
