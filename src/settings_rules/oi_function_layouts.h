#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "config/settings_enums.h"
#include "settings_rules/bilingual_text.h"

namespace vantrel {

// Largest magnitude of an operand constant.
inline constexpr double kOperandLimit = schema::kValueLimit;

enum class OperandBank { X, K, A };

// One operand slot: X1 is {X, 1}, A0 is {A, 0}.
struct SlotRef {
    OperandBank bank;
    int index;
};

OiOperand& SlotOf(OiSettings& settings, SlotRef slot);
const OiOperand& SlotOf(const OiSettings& settings, SlotRef slot);
// "X1", "K2", "A0".
std::string SlotName(SlotRef slot);

enum class FieldKind {
    Operand,      // any source: "Const", "AI", "DI", "OI"
    AiOiOperand,  // an AI or OI channel
    Choice,       // a constant chosen from a list
    Integer,      // a constant typed as an integer
    Number        // a constant typed as a number
};

// "operand", "aiOiOperand", "choice", "integer", "number": the kind as the browser names it.
std::string_view to_string(FieldKind kind);

// One row of a function page: a label, the control editing one slot, and a unit text.
struct OiPageField {
    FieldKind kind;
    Text label;
    SlotRef slot;
    OiOperand initial;  // shown by a page loaded without an operand block
    Text message{};     // reported when the field is invalid; the label when empty
    Text unit{};
    std::span<const Text> items{};  // Choice
    std::span<const int> values{};  // Choice: the constant of each item; positions when empty
    // Choice: the value the function takes when the slot holds a channel instead of a constant.
    std::optional<int> channelValue{};
    double minimum = -kOperandLimit;  // Integer, Number
    double maximum = kOperandLimit;

    const Text& Message() const { return message.en ? message : label; }
    // Choice: the constant the item at `position` stores.
    int ChoiceValue(size_t position) const {
        return values.empty() ? static_cast<int>(position) : values[position];
    }
};

// Two slots that must not hold the same operand.
struct DistinctRule {
    SlotRef first;
    SlotRef second;
    Text message;
};

// Everything a function page shows: the formula, its fields in page order, a note, and the
// cross-field rules checked after the fields.
struct OiPageLayout {
    Text formula{};
    std::span<const OiPageField> fields{};
    Text note{};
    std::span<const DistinctRule> rules{};
};

// The page of a function; a type outside the list gets the empty page of `None`.
const OiPageLayout& OiPageLayoutFor(OiType type);

}  // namespace vantrel
