/*
 * Describes, for each OI function type, the page that edits it: the formula text, the operand rows
 * with their control kind, default operand, unit and limits, an optional note, and pairs of slots
 * that must differ. The layouts are constant tables looked up by OiType through OiPageLayoutFor.
 * Each field names its slot as a bank and an index, and SlotOf resolves that to the matching
 * PARAM_X, PARAM_K or PARAM_A entry of an OiSettings. SlotName and to_string give a slot and a
 * field kind as text.
 */
#include "settings_rules/oi_function_layouts.h"

#include <array>

namespace vantrel {

namespace {

// A constant operand; the index stays 0 because a constant names no channel.
constexpr OiOperand Constant(double value) {
    return {OperandSource::Const, 0, value};
}
// Input operands start on the first AI channel.
constexpr OiOperand kFirstAi{OperandSource::Ai, 0, 0.0};

// Slot references in the X, K and A banks, written as in the formulas: X(1) is X1 and A(0) is A0.
constexpr SlotRef X(int index) {
    return {OperandBank::X, index};
}
constexpr SlotRef K(int index) {
    return {OperandBank::K, index};
}
constexpr SlotRef A(int index) {
    return {OperandBank::A, index};
}

// A plain operand row labelled with its slot name.
constexpr OiPageField Slot(const char* name, SlotRef slot, OiOperand initial) {
    // The message is left empty, so Message() falls back to the label and a refused row is
    // reported as, for example, "K2".
    return {.kind = FieldKind::Operand, .label = {name, name}, .slot = slot, .initial = initial};
}

// All three gains and A0 start at 0, so a fresh page computes 0 until K1 to K3 are set.
constexpr OiPageField kAddFields[] = {
    Slot("K1", K(1), Constant(0)), Slot("X1", X(1), kFirstAi),    Slot("K2", K(2), Constant(0)),
    Slot("X2", X(2), kFirstAi),    Slot("K3", K(3), Constant(0)), Slot("X3", X(3), kFirstAi),
    Slot("A0", A(0), Constant(0)),
};

// Both default to the first AI passed through unchanged.
constexpr OiPageField kProductFields[] = {
    Slot("K1", K(1), Constant(1)), Slot("X1", X(1), kFirstAi),    Slot("A1", A(1), Constant(0)),
    Slot("K2", K(2), Constant(1)), Slot("X2", X(2), Constant(1)), Slot("A2", A(2), Constant(0)),
    Slot("A0", A(0), Constant(0)),
};

// With K1 = 1 the default computes 10 times the square root of the first AI channel.
constexpr OiPageField kSqrtFields[] = {
    Slot("K1", K(1), Constant(1)),
    Slot("X1", X(1), kFirstAi),
};

// These two tables must keep the same length and order, because item i stores value i: choosing
// "16" stores 16 in K1, not its position 2.
constexpr Text kAverageLengths[] = {
    {"4", "4"}, {"8", "8"}, {"16", "16"}, {"32", "32"}, {"64", "64"}};
constexpr int kAverageLengthValues[] = {4, 8, 16, 32, 64};
// When K1 holds a channel instead of a constant, the average runs over kAverageLengthValues[4] =
// 64 samples.
constexpr OiPageField kMovaveFields[] = {
    {.kind = FieldKind::Choice,
     .label = {"N", "N"},
     .slot = K(1),
     .initial = Constant(4),
     .unit = {"× 100ms", "× 100ms"},
     .items = kAverageLengths,
     .values = kAverageLengthValues,
     .channelValue = kAverageLengthValues[4]},
    Slot("x", X(1), kFirstAi),
};

// Upper bound of T, matching the "sec(0-100)" unit text; K keeps the default bounds of plus or
// minus kOperandLimit.
constexpr int kLagSecondsMax = 100;
constexpr OiPageField kDelayFields[] = {
    Slot("G", X(1), kFirstAi),
    {.kind = FieldKind::Integer,
     .label = {"T", "T"},
     .slot = K(1),
     .initial = Constant(1),
     .unit = {"sec(0-100)", "sec(0-100)"},
     .minimum = 0,
     .maximum = kLagSecondsMax},
    {.kind = FieldKind::Number, .label = {"K", "K"}, .slot = K(2), .initial = Constant(1.0)},
};

// Shared by every function whose only operand is X1.
constexpr OiPageField kSingleInputFields[] = {
    Slot("X1", X(1), kFirstAi),
};

// No values table is given, so the chosen position is stored: 0 for minutes, 1 for hours, 2 for
// days.
constexpr Text kTimeUnits[] = {{"分", "Minute"}, {"時間", "Hour"}, {"日", "Day"}};
// Largest low-end cutout, in percent, accepted for K3.
constexpr double kCutoutMaxPercent = 120;
// The input takes only an AI or OI channel and is reported as "X1" rather than by its label; a
// channel in the time-unit slot K2 is taken as 0, the minute.
constexpr OiPageField kAnasumFields[] = {
    {.kind = FieldKind::AiOiOperand,
     .label = {"入力", "Input"},
     .slot = X(1),
     .initial = kFirstAi,
     .message = {"X1", "X1"}},
    {.kind = FieldKind::Number,
     .label = {"積算率", "Counter rate"},
     .slot = K(1),
     .initial = Constant(10000)},
    {.kind = FieldKind::Choice,
     .label = {"単位", "Time unit"},
     .slot = K(2),
     .initial = Constant(0),
     .items = kTimeUnits,
     .channelValue = 0},
    {.kind = FieldKind::Number,
     .label = {"ドロップアウト", "Low-end cutout(%)"},
     .slot = K(3),
     .initial = Constant(0),
     .minimum = 0,
     .maximum = kCutoutMaxPercent},
};

// The default exponent of 1 passes X1 through unchanged.
constexpr OiPageField kPowFields[] = {
    Slot("K1", K(1), Constant(1)),
    Slot("X1", X(1), kFirstAi),
};

// Sterilisation value F0: reference 121.1 deg.C, z value 10.
constexpr OiPageField kFValueFields[] = {
    Slot("X1", X(1), kFirstAi),
    Slot("K1", K(1), Constant(121.1)),
    Slot("K2", K(2), Constant(10)),
};

// 0..100 maps onto 0..100 until the user sets the ranges.
constexpr OiPageField kScaFields[] = {
    Slot("X1", X(1), kFirstAi),    Slot("K1", K(1), Constant(0)),   Slot("K2", K(2), Constant(100)),
    Slot("K3", K(3), Constant(0)), Slot("K4", K(4), Constant(100)),
};
// The scaling divides by K2 − K1 and maps onto K3 to K4, so equal bounds in either pair are
// refused with the named message.
constexpr DistinctRule kScaRules[] = {
    {K(1), K(2), {"K1 = K2", "K1 = K2"}},
    {K(3), K(4), {"K3 = K4", "K3 = K4"}},
};

// Stored by position, from 0 for the month to 5 for the day of week.
constexpr Text kTimeFieldNames[] = {{"月", "Month"},  {"日", "Day"},    {"時", "Hour"},
                                    {"分", "Minute"}, {"秒", "Second"}, {"曜日", "Day of week"}};
// channelValue stays empty here, unlike the other choice rows.
constexpr OiPageField kTimeFields[] = {
    {.kind = FieldKind::Choice,
     .label = {"K1", "K1"},
     .slot = K(1),
     .initial = Constant(0),
     .items = kTimeFieldNames},
};

// Text that reads the same in both languages.
constexpr Text Same(const char* text) {
    return {text, text};
}

// Indexed by OiType.
constexpr std::array<OiPageLayout, EnumNameTable<OiType>::names.size()> kLayouts{{
    {},  // None
    {.formula = Same("K1·X1 + K2·X2 + K3·X3 + A0"), .fields = kAddFields},
    {.formula = Same("(K1·X1 + A1)·(K2·X2 + A2) + A0"), .fields = kProductFields},
    {.formula = Same("(K1·X1 + A1)/(K2·X2 + A2) + A0"), .fields = kProductFields},
    {.formula = Same("10·K1·√X1"), .fields = kSqrtFields},
    {.formula = {"Σ x(n) / N（直近 N サンプルの平均）", "Σ x(n) / N over the last N samples"},
     .fields = kMovaveFields},
    {.formula = {"一次遅れ G(s) = K/(1 + Ts)", "First-order lag G(s) = K/(1 + Ts)"},
     .fields = kDelayFields},
    {.formula = Same("e^X1"), .fields = kSingleInputFields},
    {.formula = Same("log10(X1)"), .fields = kSingleInputFields},
    {.formula = Same("ln(X1)"), .fields = kSingleInputFields},
    {.formula = {"リセット以降の X1 の最大値", "maximum of X1 since reset"},
     .fields = kSingleInputFields},
    {.formula = {"リセット以降の X1 の最小値", "minimum of X1 since reset"},
     .fields = kSingleInputFields},
    {.formula = {"Σ x(n)　アナログ積算", "Σ x(n), analog accumulation"}, .fields = kAnasumFields},
    {.formula = Same("X1^K1"), .fields = kPowFields},
    {.formula = Same("Σ 10^((X1 − K1)/K2)"),
     .fields = kFValueFields,
     .note = {"X1: 入力\nK1: 基準温度(℃)\nK2: Z値", "X1: Input\nK1: Ref temp(deg.C)\nK2: Z value"}},
    {.formula = Same("10^X1"), .fields = kSingleInputFields},
    {.formula = Same("K3 + (K4 − K3)·(X1 − K1)/(K2 − K1)"),
     .fields = kScaFields,
     .rules = kScaRules},
    {.formula = {"月/日 時:分:秒", "Month/Day Hour:Minute:Second"}, .fields = kTimeFields},
}};

// One body serves both SlotOf overloads: auto& deduces a const reference when Settings is const.
template <typename Settings>
auto& SlotIn(Settings& settings, SlotRef slot) {
    switch (slot.bank) {
        case OperandBank::X:
            return settings.PARAM_X[slot.index];
        case OperandBank::K:
            return settings.PARAM_K[slot.index];
        case OperandBank::A:
            // Bank A, and any value outside the three banks, falls through to PARAM_A.
            break;
    }
    return settings.PARAM_A[slot.index];
}

}  // namespace

// For example, {K, 2} yields settings.PARAM_K[2]; the index is used with no offset.
OiOperand& SlotOf(OiSettings& settings, SlotRef slot) {
    return SlotIn(settings, slot);
}

const OiOperand& SlotOf(const OiSettings& settings, SlotRef slot) {
    return SlotIn(settings, slot);
}

// Number, and any value outside the listed kinds, gives "number".
std::string_view to_string(FieldKind kind) {
    switch (kind) {
        case FieldKind::Operand:
            return "operand";
        case FieldKind::AiOiOperand:
            return "aiOiOperand";
        case FieldKind::Choice:
            return "choice";
        case FieldKind::Integer:
            return "integer";
        case FieldKind::Number:
            break;
    }
    return "number";
}

std::string SlotName(SlotRef slot) {
    // The letters follow OperandBank order, so X, K and A must stay in the same order in both
    // places; {A, 0} gives "A0".
    static constexpr char kBankLetters[] = {'X', 'K', 'A'};
    return kBankLetters[static_cast<int>(slot.bank)] + std::to_string(slot.index);
}

const OiPageLayout& OiPageLayoutFor(OiType type) {
    // The table follows OiType order and starts with None; a type whose number reaches past its
    // end gets the None page, which has no formula and no fields.
    const auto index = static_cast<size_t>(type);
    return index < kLayouts.size() ? kLayouts[index] : kLayouts[0];
}

}  // namespace vantrel
