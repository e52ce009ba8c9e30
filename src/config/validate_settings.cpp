/*
 * Collects one "Parameter error: " message for each refused value in a RecorderSettings, without
 * stopping at the first one. It checks the web login and password characters, the file span
 * allowed for the record speed under time division, the band limits of enabled analog inputs, and
 * the LAN connection count when LAN is selected. ValidateSettings only asks whether that list is
 * empty. The allowed spans come from a table with one bit mask per RecordSpeed.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_fault.h"
#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr double kMinimumRangeWidth = 0.001;
constexpr std::string_view kParameterError = "Parameter error: ";

// Only ASCII letters, digits and underscore pass. Any byte of a multi-byte UTF-8 character fails,
// and an empty field passes because all_of over an empty range is true.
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
// Row i belongs to the RecordSpeed whose value is i. The static_assert below ties the row count to
// the number of RecordSpeed names, so a new speed without a row does not compile.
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

// A speed outside the table gives 0, so every span is refused instead of reading past the array.
uint32_t AllowedSpans(RecordSpeed speed) {
    const auto index = static_cast<int32_t>(speed);
    if (index < 0 || index >= static_cast<int32_t>(std::size(kAllowedSpans)))
        return 0;
    return kAllowedSpans[index];
}

std::string LanCountsAccepted() {
    std::string text;
    for (uint16_t count : schema::kLanConnectionCounts) {
        // The comma goes only between numbers, giving "a, b with <COMM> Lan".
        text += text.empty() ? "" : ", ";
        text += std::to_string(count);
    }
    return text + " with <COMM> Lan";
}

bool IsTimeDivisionAllowed(const RecSettings& rec) {
    const auto span = static_cast<int32_t>(rec.TRANS);
    // An out-of-range span is refused before the shift, because 1u << span with a negative or
    // too-large span is undefined.
    if (span < 0 || span >= static_cast<int32_t>(EnumNames<FileSpan>().size()))
        return false;
    return (AllowedSpans(rec.SPEED) & (1u << span)) != 0;
}

// Lists the span names whose bits are set, in FileSpan order; for the first row these are the
// names of Min10, Min30 and Hour1.
std::string AllowedSpanNames(RecordSpeed speed) {
    std::vector<std::string_view> names;
    const auto all = EnumNames<FileSpan>();
    for (size_t i = 0; i < all.size(); ++i) {
        if ((AllowedSpans(speed) & (1u << i)) != 0)
            names.push_back(all[i]);
    }
    return JoinedNames(names);
}

// The PRE pair must lie within ±kValueLimit and enclose the PST pair, and each pair needs a width
// of at least 0.001. PRE -10..10 with PST -5..5 passes, while PST -5..-4.9995 fails on width. A
// NaN limit fails because every comparison with NaN is false.
bool IsRangeLimitValid(const AiSettings& ai) {
    return ai.PRE_UPPER <= schema::kValueLimit && ai.PRE_LOWER >= -schema::kValueLimit &&
           ai.PRE_UPPER - ai.PRE_LOWER >= kMinimumRangeWidth &&
           ai.PST_UPPER - ai.PST_LOWER >= kMinimumRangeWidth && ai.PRE_LOWER < ai.PRE_UPPER &&
           ai.PST_LOWER < ai.PST_UPPER && ai.PST_UPPER <= ai.PRE_UPPER &&
           ai.PRE_LOWER <= ai.PST_LOWER;
}

}  // namespace

std::vector<std::string> SettingsFaults(const RecorderSettings& settings) {
    std::vector<std::string> faults;
    const auto refuse = [&faults](std::string_view path, std::string_view text,
                                  std::string_view accepted) {
        faults.push_back(std::string(kParameterError) + RefusedValue(path, text, accepted));
    };
    constexpr std::string_view kWebCharacters = "ASCII letters, digits and _";
    if (!IsWebText(TextOf(settings.CFG_WEB.LOGIN)))
        refuse("<VTR1><CFG_WEB><LOGIN>", TextOf(settings.CFG_WEB.LOGIN), kWebCharacters);
    if (!IsWebText(TextOf(settings.CFG_WEB.PASSWORD)))
        refuse("<VTR1><CFG_WEB><PASSWORD>", TextOf(settings.CFG_WEB.PASSWORD), kWebCharacters);
    const RecSettings& rec = settings.CFG_REC;
    // TRANS is checked only in Time mode; other modes accept any span.
    if (rec.MODE == DivisionMode::Time && !IsTimeDivisionAllowed(rec)) {
        refuse("<VTR1><CFG_REC><NORMAL><TRANS>", EnumName(rec.TRANS),
               AllowedSpanNames(rec.SPEED) + " with <SPEED> " + std::string(EnumName(rec.SPEED)) +
                   " and <NORMAL><MODE> Time");
    }
    for (int n = 0; n < kAiCount; ++n) {
        const AiSettings& ai = settings.CFG_AI[n];
        // Disabled channels are not checked, so their limits may hold anything.
        if (ai.MODE == OnOff::Enable && !IsRangeLimitValid(ai)) {
            // The channel in the message counts from 0: the first channel reads "<AI0>".
            faults.push_back(std::string(kParameterError) + "<VTR1><CFG_AI><AI" +
                             std::to_string(n) +
                             "><BAND>: limits refused (accepted: PRE_LOWER <= PST_LOWER < "
                             "PST_UPPER <= PRE_UPPER, each pair at least 0.001 apart)");
        }
    }
    // COUNT is ignored unless LAN is the selected communication.
    if (settings.CFG_TYPE.COMM == CommType::Lan) {
        const uint16_t count = settings.CFG_LAN.COUNT;
        if (!schema::IsLanConnectionCount(count))
            refuse("<VTR1><CFG_LAN><COUNT>", std::to_string(count), LanCountsAccepted());
    }
    return faults;
}

bool ValidateSettings(const RecorderSettings& settings) {
    return SettingsFaults(settings).empty();
}

}  // namespace vantrel
