#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "settings_rules/bilingual_text.h"
#include "settings_rules/message_tables.h"

namespace vantrel {

// What the settings dialogs show for one field of the settings record. The browser's settings
// page shows the same texts through the settings schema, so both read them from here.
struct FieldText {
    // The field's path as the settings schema names it, "*" for any list index.
    std::string_view path;
    // Empty for a field whose control the dialogs label by its place (an operand's source).
    Text label;
    // The caption the label stands under, where the label alone does not name the field
    // ("Sampling method" above "Daily report").
    Text group;
    // The side of a pair of fields that share one label ("100%" of "Scaling").
    Text part;
    // The names of a list field's items by stored value; null for a field without a list.
    std::span<const Text> (*choices)();
};

namespace field_texts {

inline constexpr Text kNone{"", ""};
inline constexpr Text kChannelName{"名称", "CH name"};
inline constexpr Text kChannelComment{"コメント", "CH comment"};
inline constexpr Text kPlace{"小数点以下表示桁数", "Number of decimal places"};
inline constexpr Text kUnit{"工業単位", "Engineering unit"};
inline constexpr Text kUnitModel{"I/Oユニット", "I/O Unit"};
inline constexpr Text kScaling{"スケール", "Scaling"};
inline constexpr Text kPercent0{"0%", "0%"};
inline constexpr Text kPercent100{"100%", "100%"};
inline constexpr Text kPre{"制限前", "Pre"};
inline constexpr Text kPost{"制限後", "Post"};
inline constexpr Text kPartitions{"領域数", "Partitions"};
inline constexpr Text kZoneDelay{"領域タイマ (×0.1s)", "Delay time (x0.1s)"};
inline constexpr Text kZoneName{"名称", "Name"};
inline constexpr Text kUpperLimit{"上限", "Upper limit"};
inline constexpr Text kLowerLimit{"下限", "Lower limit"};
inline constexpr Text kDisplayColor{"表示色", "Color"};
inline constexpr Text kUpperTab{"上昇時", "Upper"};
inline constexpr Text kLowerTab{"下降時", "Lower"};
inline constexpr Text kInvert{"反転", "Invert"};
inline constexpr Text kDisplayComment{"表示文字列", "Display comment"};
inline constexpr Text kStateDelay{"ディレイ (×0.1s)", "Delay time (x0.1s)"};
inline constexpr Text kSource{"ソース", "Type"};
inline constexpr Text kChannel{"チャネル", "CH"};
inline constexpr Text kSamplingMethod{"サンプリング方式", "Sampling method"};

struct Entry {
    std::string_view path;
    Text label;
    std::span<const Text> (*choices)() = nullptr;
    Text group = kNone;
    Text part = kNone;

    constexpr operator FieldText() const { return {path, label, group, part, choices}; }
};

// The fields of the alarm zones of an AI or OI channel below its ALARM container.
// clang-format off
#define VANTREL_ZONE_FIELDS(base)                                                   \
    Entry{base ".ALARM.NUM", kPartitions},                                          \
    Entry{base ".ALARM.ZONE.*.NAME", kZoneName},                                    \
    Entry{base ".ALARM.ZONE.*.DELAY", kZoneDelay},                                  \
    Entry{base ".ALARM.ZONE.*.COLOR", kDisplayColor},                               \
    Entry{base ".ALARM.ZONE.*.LEVEL.L", kLowerLimit},                               \
    Entry{base ".ALARM.ZONE.*.LEVEL.U", kUpperLimit},                               \
    Entry{base ".ALARM.ZONE.*.DO", kAlarmOutputText},                               \
    Entry{base ".ALARM.ZONE.*.RESET_OI", kResetOiText},                             \
    Entry{base ".ALARM.ZONE.*.TRIG", kTriggerText},                                 \
    Entry{base ".ALARM.ZONE.*.MESSAGE.UPPER", kMessageText, nullptr, kUpperTab},    \
    Entry{base ".ALARM.ZONE.*.MESSAGE.LOWER", kMessageText, nullptr, kLowerTab}
// clang-format on

inline constexpr auto kTable = std::to_array<FieldText>({
    Entry{"CFG_TYPE.COMM", {"種別", "TYPE"}, &CommTypeChoices},
    Entry{"CFG_COM.COM_PORT", {"COM番号", "COM."}},
    Entry{"CFG_COM.MACHINE", kUnitModel, &UsbModelChoices},
    Entry{"CFG_LAN.COUNT", {"台数", "Number of units"}},
    Entry{"CFG_LAN.TARGET.*.MACHINE", kUnitModel, &LanModelChoices},
    Entry{"CFG_LAN.TARGET.*.IPADR", kLanColumnLabels[0]},
    Entry{"CFG_LAN.TARGET.*.PORT", kLanColumnLabels[1]},
    Entry{"CFG_LAN.TARGET.*.TIMEOUT", {"タイムアウト[秒]", "Timeout[s]"}},
    Entry{"CFG_WEB.PORT", {"ポート番号", "Port"}},
    Entry{"CFG_WEB.LOGIN", kHttpLoginLabel},
    Entry{"CFG_WEB.PASSWORD", kHttpPasswordLabel},

    Entry{"CFG_AI.AI.*.NAME", kChannelName},
    Entry{"CFG_AI.AI.*.COMMENT", kChannelComment},
    Entry{"CFG_AI.AI.*.SCALE.ZERO", kScaling, nullptr, kNone, kPercent0},
    Entry{"CFG_AI.AI.*.SCALE.SPAN", kScaling, nullptr, kNone, kPercent100},
    Entry{"CFG_AI.AI.*.PLACE", kPlace},
    Entry{"CFG_AI.AI.*.UNIT", kUnit},
    Entry{"CFG_AI.AI.*.BAND.MODE", {"範囲制限", "Range limit"}, &InvertChoices},
    Entry{"CFG_AI.AI.*.BAND.PRE_UPPER", kPre, nullptr, kNone, kPercent100},
    Entry{"CFG_AI.AI.*.BAND.PRE_LOWER", kPre, nullptr, kNone, kPercent0},
    Entry{"CFG_AI.AI.*.BAND.PST_UPPER", kPost, nullptr, kNone, kPercent100},
    Entry{"CFG_AI.AI.*.BAND.PST_LOWER", kPost, nullptr, kNone, kPercent0},
    VANTREL_ZONE_FIELDS("CFG_AI.AI.*"),

    Entry{"CFG_DI.DI.*.NAME", kChannelName},
    Entry{"CFG_DI.DI.*.COMMENT", kChannelComment},
    Entry{"CFG_DI.DI.*.INVERT", kInvert, &InvertChoices},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.DISP", kDisplayComment},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.DELAY", kStateDelay},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.COLOR", kDisplayColor},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.RESET_OI", kResetOiText},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.TRIG", kTriggerText},
    Entry{"CFG_DI.DI.*.ALARM.ZONE.*.MESSAGE", kMessageText},

    Entry{"CFG_OI.OI.*.NAME", kChannelName},
    Entry{"CFG_OI.OI.*.COMMENT", kChannelComment},
    Entry{"CFG_OI.OI.*.PLACE", kPlace},
    Entry{"CFG_OI.OI.*.UNIT", kUnit},
    Entry{"CFG_OI.OI.*.TYPE", {"演算種別", "Function"}, &OiFunctionChoices},
    Entry{"CFG_OI.OI.*.PARAM_X.*.CH_TYPE", kNone, &OperandSourceChoices},
    Entry{"CFG_OI.OI.*.PARAM_K.*.CH_TYPE", kNone, &OperandSourceChoices},
    Entry{"CFG_OI.OI.*.PARAM_A.*.CH_TYPE", kNone, &OperandSourceChoices},
    VANTREL_ZONE_FIELDS("CFG_OI.OI.*"),

    Entry{"CFG_DO.DO.*.NAME", kChannelName},
    Entry{"CFG_DO.DO.*.COMMENT", kChannelComment},
    Entry{"CFG_DO.DO.*.INVERT", kInvert, &InvertChoices},
    Entry{"CFG_DO.DO.*.ALARM.ZONE.*.DISP", kDisplayComment},
    Entry{"CFG_DO.DO.*.ALARM.ZONE.*.COLOR", kDisplayColor},

    Entry{"CFG_REC.ASTART", {"自動開始", "Auto start"}, &AutoStartChoices},
    Entry{"CFG_REC.SPEED", {"記録周期", "Storing rate"}, &StoringRateChoices},
    Entry{"CFG_REC.NORMAL.MODE", {"データ分割", "Storing mode"}, &StoringModeChoices},
    Entry{"CFG_REC.NORMAL.SAMPLES", {"分割サンプル数", "Samples"}},
    Entry{"CFG_REC.NORMAL.TRANS", {"時刻：保存間隔", "Time: Interval"}, &StoringIntervalChoices},
    Entry{"CFG_REC.NORMAL.HOUR", {"保存時刻選択", "Hour"}},
    Entry{"CFG_REC.NORMAL.WEEK", {"保存曜日選択", "Day of week"}, &WeekdayChoices},
    Entry{"CFG_REC.TRIG.MODE", {"モード", "Mode"}, &TriggerModeChoices},
    Entry{"CFG_REC.TRIG.PRE", {"トリガ前サンプル数", "Pre trigger samples"}},
    Entry{"CFG_REC.TRIG.PST", {"トリガ後サンプル数", "Post trigger samples"}},

    Entry{"CFG_PEN.PEN.*.CH_TYPE", kSource, &PenSourceChoices},
    Entry{"CFG_PEN.PEN.*.CH_NO", kChannel},
    Entry{"CFG_PEN.PEN.*.COLOR", {"色", "Color"}},
    Entry{"CFG_PEN.PEN.*.RANGE.UPPER", kUpperLimit},
    Entry{"CFG_PEN.PEN.*.RANGE.LOWER", kLowerLimit},

    Entry{"CFG_REP.COM.YEAR.TITLE", kReportTitleLabel},
    Entry{"CFG_REP.COM.YEAR.OFFSET", {"開始月", "Start month"}},
    Entry{"CFG_REP.COM.MON.TITLE", kReportTitleLabel},
    Entry{"CFG_REP.COM.MON.OFFSET", {"開始日", "Start date"}},
    Entry{"CFG_REP.COM.DAY.TITLE", kReportTitleLabel},
    Entry{"CFG_REP.COM.DAY.OFFSET", {"開始時", "Start time"}},
    Entry{"CFG_REP.CH.*.CH_TYPE", kSource, &ReportSourceChoices},
    Entry{"CFG_REP.CH.*.CH_NO", kChannel},
    Entry{"CFG_REP.CH.*.CH_MODE_D",
          {"日報", "Daily report"},
          &ReportDailyModeChoices,
          kSamplingMethod},
    Entry{"CFG_REP.CH.*.CH_MODE_MY",
          {"年報・月報", "Yearly report / Monthly report"},
          &ReportPeriodModeChoices,
          kSamplingMethod},
    Entry{
        "CFG_REP.CH.*.BAND.MODE", {"有効", "Enable"}, &InvertChoices, {"データ範囲", "Data range"}},
    Entry{"CFG_REP.CH.*.BAND.UPPER", kUpperLimit},
    Entry{"CFG_REP.CH.*.BAND.LOWER", kLowerLimit},
    Entry{"CFG_REP.CH.*.ERROR.MODE",
          {"モード", "Mode"},
          &ReportErrorModeChoices,
          {"エラーモード", "Error mode"}},
    Entry{"CFG_REP.CH.*.ERROR.FIXVALUE", {"固定値", "Fixed value"}},
    Entry{"CFG_REP.CH.*.ERROR.FIXCHAR", {"固定文字列", "Fixed characters"}},
});

#undef VANTREL_ZONE_FIELDS

// Not constexpr: reaching it while the compiler evaluates a lookup stops the build.
void NoSuchSettingsField();

}  // namespace field_texts

// The texts of the field at `path`, looked up while compiling: a path the table does not hold
// does not compile.
consteval const FieldText& FieldTextOf(std::string_view path) {
    for (const FieldText& entry : field_texts::kTable) {
        if (entry.path == path)
            return entry;
    }
    field_texts::NoSuchSettingsField();
    return field_texts::kTable[0];
}

consteval const Text& LabelOf(std::string_view path) {
    return FieldTextOf(path).label;
}

// The texts of the field at `path` ("*" for any list index); null for a field the dialogs do not
// show.
const FieldText* FindFieldText(std::string_view path);

// The label in one line: the group first, then the label, then the part ("Scaling 100%",
// "Sampling method: Daily report"); empty when the field has no label.
std::string FullLabel(const FieldText& field, UiLanguage language);

}  // namespace vantrel
