#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

// Every enumeration of the settings record is stored as the 32-bit index of its value; the names
// are the exact texts of config.xml. Numeric prefixes of FileSpan and RecordSpeed names cannot
// start an identifier, so their enumerators spell the unit first.

enum class CommType : int32_t { Demo, Usb, Lan };
enum class OnOff : int32_t { Disable, Enable };
enum class OperandSource : int32_t { Const, Ai, Di, Oi };
enum class ReportSource : int32_t { None, Ai, Oi };
enum class PenSource : int32_t { None, Ai, Di, Oi, Do };
enum class DailyMode : int32_t { Latest, Average, Max, Min };
enum class PeriodMode : int32_t { Sum, Average, Max, Min };
enum class FileSpan : int32_t {
    Min3,
    Min5,
    Min10,
    Min30,
    Hour1,
    Hour6,
    Hour12,
    Day1,
    Week1,
    Month1
};
enum class DivisionMode : int32_t { Samples, Time };
enum class ErrorMode : int32_t { PrevValue, FixValue, FixChar };
enum class AutoStart : int32_t { Stop, Start, Trig };
enum class OiType : int32_t {
    None,
    Add,
    Mul,
    Div,
    Sqrt,
    Movave,
    Delay,
    Exp,
    Log,
    Ln,
    Max,
    Min,
    Anasum,
    Pow,
    F,
    Alog,
    Sca,
    Time
};
enum class TriggerMode : int32_t { Level, Edge };
enum class RecordSpeed : int32_t {
    Ms100,
    Ms500,
    Sec1,
    Sec2,
    Sec5,
    Sec10,
    Min1,
    Min2,
    Min5,
    Min10,
    Min30,
    Hour1
};
enum class AiType : int32_t { Percent, Int };

// EnumNameTable<E>::names[i] is the config.xml name of the value with index i.
template <typename E>
struct EnumNameTable;

#define VANTREL_ENUM_NAMES(E, ...)                                                    \
    template <>                                                                       \
    struct EnumNameTable<E> {                                                         \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
    }

VANTREL_ENUM_NAMES(CommType, "Demo", "Usb", "Lan");
VANTREL_ENUM_NAMES(OnOff, "Disable", "Enable");
VANTREL_ENUM_NAMES(OperandSource, "Const", "Ai", "Di", "Oi");
VANTREL_ENUM_NAMES(ReportSource, "None", "Ai", "Oi");
VANTREL_ENUM_NAMES(PenSource, "None", "Ai", "Di", "Oi", "Do");
VANTREL_ENUM_NAMES(DailyMode, "Latest", "Average", "Max", "Min");
VANTREL_ENUM_NAMES(PeriodMode, "Sum", "Average", "Max", "Min");
VANTREL_ENUM_NAMES(FileSpan, "3m", "5m", "10m", "30m", "1h", "6h", "12h", "1d", "1w", "1mon");
VANTREL_ENUM_NAMES(DivisionMode, "Samples", "Time");
VANTREL_ENUM_NAMES(ErrorMode, "PrevValue", "FixValue", "FixChar");
VANTREL_ENUM_NAMES(AutoStart, "Stop", "Start", "Trig");
VANTREL_ENUM_NAMES(OiType, "None", "Add", "Mul", "Div", "Sqrt", "Movave", "Delay", "Exp", "Log",
                   "Ln", "Max", "Min", "Anasum", "Pow", "F", "Alog", "Sca", "Time");
VANTREL_ENUM_NAMES(TriggerMode, "Level", "Edge");
VANTREL_ENUM_NAMES(RecordSpeed, "100ms", "500ms", "1s", "2s", "5s", "10s", "1m", "2m", "5m", "10m",
                   "30m", "1h");
VANTREL_ENUM_NAMES(AiType, "Percent", "Int");

#undef VANTREL_ENUM_NAMES

// Each table names every enumerator, in order.
template <typename E>
constexpr bool NamesEveryValue(E last) {
    return EnumNameTable<E>::names.size() == static_cast<size_t>(last) + 1;
}
static_assert(NamesEveryValue(CommType::Lan) && NamesEveryValue(OnOff::Enable) &&
              NamesEveryValue(OperandSource::Oi) && NamesEveryValue(ReportSource::Oi) &&
              NamesEveryValue(PenSource::Do) && NamesEveryValue(DailyMode::Min) &&
              NamesEveryValue(PeriodMode::Min) && NamesEveryValue(FileSpan::Month1) &&
              NamesEveryValue(DivisionMode::Time) && NamesEveryValue(ErrorMode::FixChar) &&
              NamesEveryValue(AutoStart::Trig) && NamesEveryValue(OiType::Time) &&
              NamesEveryValue(TriggerMode::Edge) && NamesEveryValue(RecordSpeed::Hour1) &&
              NamesEveryValue(AiType::Int));

// All names of an enumeration, in index order (for drop-down lists and the file reader).
template <typename E>
constexpr std::span<const std::string_view> EnumNames() {
    return EnumNameTable<E>::names;
}

// The config.xml name of a value; empty for an index outside the enumeration.
template <typename E>
constexpr std::string_view EnumName(E value) {
    const auto index = static_cast<int32_t>(value);
    const auto names = EnumNames<E>();
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index]
                                                                   : std::string_view{};
}

// Looks a name up exactly (case-sensitive); false leaves `value` unchanged.
template <typename E>
constexpr bool EnumFromName(std::string_view name, E& value) {
    const auto names = EnumNames<E>();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            value = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

}  // namespace vantrel
