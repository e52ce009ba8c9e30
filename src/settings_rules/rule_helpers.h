#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_schema.h"
#include "settings_rules/bilingual_text.h"
#include "settings_rules/settings_fault.h"

namespace vantrel {

// "CFG_AI/AI3": a channel's element below its section, as config.xml names it.
std::string EntryPath(std::string_view section, std::string_view entry, int index);

inline SettingsFault MakeFault(std::string field, const Text& message, UiLanguage language) {
    return {std::move(field), std::string(InLanguage(message, language))};
}

// A float field accepts a number within plus or minus the value limit.
bool InValueLimit(double value);

constexpr bool InRange(int64_t value, Range range) {
    return value >= range.lower && value <= range.upper;
}

}  // namespace vantrel
