/*
 * Checks text fields against their rules, formats range labels and entry paths, and tests floats
 * against the value limit.
 */
#include "settings_rules/field_rules.h"

#include "settings_rules/rule_helpers.h"

namespace vantrel {

bool TextFits(std::string_view utf8, const TextRule& rule) {
    // The byte count includes the terminator: with bytes 17, a text of 16 UTF-8 bytes fits and one
    // of 17 does not.
    return !(rule.required && utf8.empty()) && utf8.size() + 1 <= rule.bytes &&
           TextFollows(utf8, rule.characters, rule.charClass);
}

std::string RangeLabel(Range range) {
    return "(" + std::to_string(range.lower) + "-" + std::to_string(range.upper) + ")";
}

std::string AdjustmentRangeLabel() {
    const Range range = field_rules::kAdjustment.range;
    return "(" + std::to_string(range.lower) + "～" + std::to_string(range.upper) + ")";
}

std::string EntryPath(std::string_view section, std::string_view entry, int index) {
    std::string path(section);
    path += '/';
    path += entry;
    // No separator precedes the index: ("CFG_AI", "AI", 3) gives "CFG_AI/AI3".
    path += std::to_string(index);
    return path;
}

bool InValueLimit(double value) {
    return value >= -field_rules::kValueLimit && value <= field_rules::kValueLimit;
}

}  // namespace vantrel
