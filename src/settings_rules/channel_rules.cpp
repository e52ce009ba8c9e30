/*
 * Checks the cross-field rules of the AI, OI and pen pages, and returns the first broken rule as a
 * fault that names the field path and its message, or returns no fault. Each check runs its steps
 * in a fixed order and stops at the first fault, so when several rules break, that order decides
 * which field is reported.
 */
#include "settings_rules/channel_rules.h"

#include "settings_rules/message_tables.h"
#include "settings_rules/oi_function_layouts.h"
#include "settings_rules/rule_helpers.h"
#include "settings_rules/zone_rules.h"

namespace vantrel {

namespace {

// Operands match when their sources match and, for a constant, the values are equal, or for a
// channel source, the channel numbers are equal; a constant 5 and AI channel 5 differ.
bool SameOperand(const OiOperand& a, const OiOperand& b) {
    if (a.CH_TYPE != b.CH_TYPE)
        return false;
    return a.CH_TYPE == OperandSource::Const ? a.CONST == b.CONST : a.CH_NO == b.CH_NO;
}

bool Within(double value, double minimum, double maximum) {
    return value >= minimum && value <= maximum;
}

// The operand as its field shows it; what it cannot show is refused. Returns the refused part.
const char* RefusedPart(const OiPageField& field, const OiOperand& operand) {
    switch (field.kind) {
        case FieldKind::Operand: {
            // The source list shows a source it does not know as "Const".
            const bool channel = operand.CH_TYPE == OperandSource::Ai ||
                                 operand.CH_TYPE == OperandSource::Di ||
                                 operand.CH_TYPE == OperandSource::Oi;
            // A channel source passes whatever CONST holds; any other source, unknown ones
            // included, must keep CONST within plus or minus kOperandLimit.
            return channel || Within(operand.CONST, -kOperandLimit, kOperandLimit) ? nullptr
                                                                                   : "CONST";
        }
        case FieldKind::AiOiOperand:
            return operand.CH_TYPE == OperandSource::Ai || operand.CH_TYPE == OperandSource::Oi
                       ? nullptr
                       : "CH_TYPE";
        case FieldKind::Choice:
            // A value the list does not hold selects its first item.
            return nullptr;
        case FieldKind::Integer:
        case FieldKind::Number:
            // Integer and number fields fall through to the field's own bounds; Within is
            // inclusive, so a CONST equal to field.maximum passes, and a NaN CONST fails both
            // comparisons.
            break;
    }
    return Within(operand.CONST, field.minimum, field.maximum) ? nullptr : "CONST";
}

std::string SlotPath(const std::string& channelPath, SlotRef slot, std::string_view part) {
    return channelPath + "/PARAM_" + SlotName(slot) + "/" + std::string(part);
}

}  // namespace

// A NaN operand makes every comparison false, so written as a negated comparison it leaves the
// rule holding; equal limits still break it (upper 50, lower 50).
bool PreRangeHolds(double preUpper, double preLower) {
    return !(preLower >= preUpper);
}

// Post upper must exceed post lower, and both must lie inside the Pre range: with Pre 0..100, Post
// 10..90 holds and Post 10..120 breaks on the upper side.
bool PostRangeHolds(double postUpper, double postLower, double preUpper, double preLower) {
    return !(postUpper <= postLower) && !(postUpper > preUpper) && !(postLower < preLower);
}

FaultResult AiRulesFault(const AiSettings& ai, const AlarmSettings& alarm, int channel,
                         UiLanguage language) {
    const std::string path = EntryPath("CFG_AI", "AI", channel);
    const auto messages = AiMessages();
    if (ai.ZERO == ai.SPAN)
        return MakeFault(path + "/SCALE/ZERO", messages[ai_msg::ScaleEqual], language);
    if (FaultResult fault = ZoneOrderFault(alarm, path, language))
        return fault;
    if (ai.MODE != OnOff::Enable)
        return std::nullopt;
    // InValueLimit refuses NaN, so a NaN limit breaks the Pre rule here even though PreRangeHolds
    // alone would pass it.
    if (!InValueLimit(ai.PRE_UPPER) || !InValueLimit(ai.PRE_LOWER) ||
        !PreRangeHolds(ai.PRE_UPPER, ai.PRE_LOWER)) {
        return MakeFault(path + "/BAND/PRE_LOWER", messages[ai_msg::RangePre], language);
    }
    if (!InValueLimit(ai.PST_UPPER) || !InValueLimit(ai.PST_LOWER) ||
        !PostRangeHolds(ai.PST_UPPER, ai.PST_LOWER, ai.PRE_UPPER, ai.PRE_LOWER)) {
        // Picks the field to mark: the lower one when it is out of limit or under Pre lower,
        // otherwise the upper one; Pre 0..100 with Post 10..5 names PST_UPPER.
        const bool lowerBelowPre = ai.PST_LOWER < ai.PRE_LOWER || !InValueLimit(ai.PST_LOWER);
        return MakeFault(path + (lowerBelowPre ? "/BAND/PST_LOWER" : "/BAND/PST_UPPER"),
                         messages[ai_msg::RangePost], language);
    }
    return std::nullopt;
}

FaultResult OiFunctionFault(const OiSettings& oi, int channel, UiLanguage language) {
    const std::string path = EntryPath("CFG_OI", "OI", channel);
    const OiPageLayout& layout = OiPageLayoutFor(oi.TYPE);
    for (const OiPageField& field : layout.fields) {
        if (const char* part = RefusedPart(field, SlotOf(oi, field.slot)))
            return MakeFault(SlotPath(path, field.slot, part), field.Message(), language);
    }
    // Fields are checked before the distinct-operand rules, so an out-of-range operand is reported
    // ahead of a duplicate.
    for (const DistinctRule& rule : layout.rules) {
        const OiOperand& second = SlotOf(oi, rule.second);
        if (SameOperand(SlotOf(oi, rule.first), second)) {
            const char* part = second.CH_TYPE == OperandSource::Const ? "CONST" : "CH_NO";
            return MakeFault(SlotPath(path, rule.second, part), rule.message, language);
        }
    }
    return std::nullopt;
}

FaultResult OiRulesFault(const OiSettings& oi, const AlarmSettings& alarm, int channel,
                         UiLanguage language) {
    if (FaultResult fault = OiFunctionFault(oi, channel, language))
        return fault;
    return ZoneOrderFault(alarm, EntryPath("CFG_OI", "OI", channel), language);
}

FaultResult PenRulesFault(const PenSettings& pen, int index, UiLanguage language) {
    // Equal limits are refused too: LOWER 5 with UPPER 5 yields a fault at
    // "CFG_PEN/PEN<index>/RANGE/LOWER".
    if (pen.LOWER >= pen.UPPER) {
        return MakeFault(EntryPath("CFG_PEN", "PEN", index) + "/RANGE/LOWER",
                         TrendPenMessages()[pen_msg::Lower], language);
    }
    return std::nullopt;
}

}  // namespace vantrel
