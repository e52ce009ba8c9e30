#include <algorithm>
#include <string_view>

#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr double kValueLimit = 1e10;
constexpr double kMinimumRangeWidth = 0.001;

bool IsWebCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsWebText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsWebCharacter);
}

// Bit n set: FileSpan n is allowed with that RecordSpeed under time division.
constexpr uint32_t Spans(std::initializer_list<FileSpan> spans) {
    uint32_t mask = 0;
    for (FileSpan span : spans)
        mask |= 1u << static_cast<int>(span);
    return mask;
}
using enum FileSpan;
constexpr uint32_t kAllowedSpans[] = {
    Spans({Min10, Min30, Hour1}),         // 100ms
    Spans({Min30, Hour1, Hour6}),         // 500ms
    Spans({Hour1, Hour6, Hour12}),        // 1s
    Spans({Hour1, Hour6, Hour12, Day1}),  // 2s
    Spans({Hour6, Hour12, Day1}),         // 5s
    Spans({Hour6, Hour12, Day1}),         // 10s
    Spans({Day1, Week1}),                 // 1m
    Spans({Day1, Week1}),                 // 2m
    Spans({Day1, Week1, Month1}),         // 5m
    Spans({Day1, Week1, Month1}),         // 10m
    Spans({Day1, Week1, Month1}),         // 30m
    Spans({Week1, Month1}),               // 1h
};
static_assert(std::size(kAllowedSpans) == EnumNames<RecordSpeed>().size());

bool IsTimeDivisionAllowed(const RecSettings& rec) {
    const auto speed = static_cast<int32_t>(rec.SPEED);
    const auto span = static_cast<int32_t>(rec.TRANS);
    if (speed < 0 || speed >= static_cast<int32_t>(std::size(kAllowedSpans)))
        return false;
    if (span < 0 || span >= static_cast<int32_t>(EnumNames<FileSpan>().size()))
        return false;
    return (kAllowedSpans[speed] & (1u << span)) != 0;
}

bool IsRangeLimitValid(const AiSettings& ai) {
    return ai.PRE_UPPER <= kValueLimit && ai.PRE_LOWER >= -kValueLimit &&
           ai.PRE_UPPER - ai.PRE_LOWER >= kMinimumRangeWidth &&
           ai.PST_UPPER - ai.PST_LOWER >= kMinimumRangeWidth && ai.PRE_LOWER < ai.PRE_UPPER &&
           ai.PST_LOWER < ai.PST_UPPER && ai.PST_UPPER <= ai.PRE_UPPER &&
           ai.PRE_LOWER <= ai.PST_LOWER;
}

}  // namespace

bool ValidateSettings(const RecorderSettings& settings) {
    if (!IsWebText(TextOf(settings.CFG_WEB.LOGIN)) ||
        !IsWebText(TextOf(settings.CFG_WEB.PASSWORD))) {
        return false;
    }
    if (settings.CFG_REC.MODE == DivisionMode::Time && !IsTimeDivisionAllowed(settings.CFG_REC)) {
        return false;
    }
    for (const auto& ai : settings.CFG_AI) {
        if (ai.MODE == OnOff::Enable && !IsRangeLimitValid(ai))
            return false;
    }
    if (settings.CFG_TYPE.COMM == CommType::Lan) {
        const uint16_t count = settings.CFG_LAN.COUNT;
        if (count != 1 && count != 2 && count != 4)
            return false;
    }
    return true;
}

}  // namespace vantrel
