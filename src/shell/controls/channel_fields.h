#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config_schema.h"

class QLineEdit;
class QWidget;

namespace vantrel {

class CInputNumberFloat;
class CInputString;
class CSelectCombo;
struct Text;

// Characters the channel pages accept in their text fields.
inline constexpr int kChannelNameChars = 16;  // channel and zone names, comments
inline constexpr int kUnitChars = 8;
inline constexpr int kDispChars = 8;
inline constexpr int kMessageChars = 32;  // DI and zone event messages
// Zone and DI delays in 0.1 s ticks.
inline constexpr uint32_t kDelayMax = static_cast<uint32_t>(schema::kDelay.upper);
// Every value a float field of a channel page accepts lies within plus or minus this.
inline constexpr double kValueLimit = schema::kValueLimit;

// A text field of `characters` that must fit a settings field of `bytes` (terminator included);
// `message` (kept by reference) reports a text that does not fit.
CInputString* MakeTextField(QWidget* parent, int characters, size_t bytes, const Text& message);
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
