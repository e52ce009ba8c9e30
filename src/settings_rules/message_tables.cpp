/*
 * Holds the bilingual message and choice tables of the settings pages and hands them out as spans,
 * along with single texts for labels, prompts and buttons. The message tables are indexed by their
 * enumerations, so each table's order must follow its enumeration, and the choice lists are
 * indexed by the stored value of the field they name. The OI messages are built at compile time
 * from the AI table, and the DO messages are a prefix of the DI table, so editing either source
 * table changes the derived one too.
 */
#include "settings_rules/message_tables.h"

#include <array>

namespace vantrel {

namespace {

// Callers index this by ai_msg values such as ScaleEqual and RangePre, so inserting or reordering
// an entry shifts every message after it and the OI table built from it.
constexpr std::array<Text, ai_msg::Count> kAiMessages{{
    {"文字数オーバー：名称", "Setting error: CH name"},
    {"文字数オーバー：コメント", "Setting error: CH comment"},
    {"範囲外：スケール 0%", "Setting error: Scaling 0%"},
    {"範囲外：スケール 100%", "Setting error: Scaling 100%"},
    {"範囲外：Gain", "Setting error: Gain"},
    {"文字数オーバー：工業単位", "Setting error: Engineering unit"},
    {"範囲外：領域5タイマ", "Setting error: Zone5 Time"},
    {"範囲外：領域5下限", "Setting error: Zone5 Lower limit"},
    {"範囲外：領域4上限", "Setting error: Zone4 Upper limit"},
    {"範囲外：領域4タイマ", "Setting error: Zone4 Time"},
    {"範囲外：領域4下限", "Setting error: Zone4 Lower limit"},
    {"範囲外：領域3上限", "Setting error: Zone3 Upper limit"},
    {"範囲外：領域3タイマ", "Setting error: Zone3 Time"},
    {"範囲外：領域3下限", "Setting error: Zone3 Lower limit"},
    {"範囲外：領域2上限", "Setting error: Zone2 Upper limit"},
    {"範囲外：領域2タイマ", "Setting error: Zone2 Time"},
    {"範囲外：領域2下限", "Setting error: Zone2 Lower limit"},
    {"範囲外：領域1上限", "Setting error: Zone1 Upper limit"},
    {"範囲外：領域1タイマ", "Setting error: Zone1 Time"},
    {"範囲外：領域4下限 > 領域4上限", "Setting error: Zone4 Lower limit >= Zone4 Upper limit"},
    {"範囲外：領域3下限 > 領域3上限", "Setting error: Zone3 Lower limit >= Zone3 Upper limit"},
    {"範囲外：領域2下限 > 領域2上限", "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
    {"範囲外：領域4上限 > 領域5下限", "Setting error: Zone4 Upper limit >= Zone5 Lower limit"},
    {"範囲外：領域3上限 > 領域4下限", "Setting error: Zone3 Upper limit >= Zone4 Lower limit"},
    {"範囲外：領域2上限 > 領域3下限", "Setting error: Zone2 Upper limit >= Zone3 Lower limit"},
    {"範囲外：領域1上限 > 領域2下限", "Setting error: Zone1 Upper limit >= Zone2 Lower limit"},
    {"範囲外：スケール 0% = 100%", "Setting error: Scaling 0% = 100%"},
    {"範囲外：範囲制限　制限前", "Setting error: Range limit Pre"},
    {"範囲外：範囲制限　制限後", "Setting error: Range limit Post"},
}};

// These are the three indices dropped from the OI table; the OI table's size assumes exactly three
// distinct ones.
constexpr bool InOiTable(int aiIndex) {
    return aiIndex != ai_msg::Gain && aiIndex != ai_msg::RangePre && aiIndex != ai_msg::RangePost;
}

// Copies the AI entries in their order while compiling, skipping the dropped ones; with three
// indices dropped, the loop fills exactly the Count - 3 slots.
constexpr auto kOiMessages = [] {
    std::array<Text, ai_msg::Count - 3> table{};
    size_t next = 0;
    for (int i = 0; i < ai_msg::Count; ++i) {
        if (InOiTable(i))
            table[next++] = kAiMessages[i];
    }
    return table;
}();

// Indexed by di_msg: name and comment, then the ON and OFF display comment and delay.
constexpr std::array<Text, di_msg::Count> kDiMessages{{
    {"文字数オーバー：名称", "Setting error: CH name"},
    {"文字数オーバー：コメント", "Setting error: CH comment"},
    {"文字数オーバー：ON 表示文字列", "Setting error: ON Display comment"},
    {"範囲外：ON ディレイ", "Setting error: ON Delay time"},
    {"文字数オーバー：OFF 表示文字列", "Setting error: OFF Display comment"},
    {"範囲外：OFF ディレイ", "Setting error: OFF Delay time"},
}};

// Indexed by rep_msg; the fixed-characters message sits apart as kReportFixCharMessage.
constexpr std::array<Text, rep_msg::Count> kReportChannelMessages{{
    {"範囲外：上限", "Setting error: Upper"},
    {"範囲外：下限", "Setting error: Lower"},
    {"範囲外：固定値", "Setting error: Fixed value"},
}};

constexpr std::array<Text, trend_msg::Count> kTrendBasicMessages{{
    {"範囲外：分割サンプル数", "Setting error: Samples"},
    {"範囲外：トリガ前サンプル数", "Setting error: Pre trigger"},
    {"範囲外：トリガ後サンプル数", "Setting error: Post trigger"},
}};

// Indexed by pen_msg; PenRulesFault reads the Lower entry.
constexpr std::array<Text, pen_msg::Count> kTrendPenMessages{{
    {"範囲外：上限", "Setting error: Upper limit"},
    {"範囲外：下限", "Setting error: Lower limit"},
}};

// Index 0 is Disable and index 1 is Enable, since the stored value of an on/off field selects its
// item.
constexpr std::array<Text, 2> kInvert{{{"無効", "Disable"}, {"有効", "Enable"}}};

// Positions follow the stored function value of an OI TYPE field, with 0 as Disable.
constexpr std::array<Text, 18> kOiFunctions{{
    {"不使用", "Disable"},
    {"加減算", "Addition/Subtraction"},
    {"乗算", "Multiplication"},
    {"除算", "Division"},
    {"開平", "Square root"},
    {"移動平均", "Moving average"},
    {"一次遅れ", "Delay buffer"},
    {"exp", "exp"},
    {"常用対数", "Common logarithm"},
    {"自然対数", "Natural logarithm"},
    {"ピークホールド（最大）", "Peak hold(max)"},
    {"ピークホールド（最小）", "Valley hold(min)"},
    {"アナログ積算", "Analog accumulation"},
    {"累乗", "Power"},
    {"F値演算", "F value calculation"},
    {"逆対数", "Antilog"},
    {"スケーリング", "Scaling"},
    {"時刻", "Time"},
}};

constexpr std::array<Text, 4> kPeriodModes{
    {{"合計", "Sum"}, {"平均", "Average"}, {"最大", "Maximum"}, {"最小", "Minimum"}}};

// The daily and period modes are separate lists because the daily report offers a momentary value
// where the period reports offer a sum.
constexpr std::array<Text, 4> kDailyModes{{{"瞬時値", "Momentary value"},
                                           {"平均", "Average value"},
                                           {"最大", "Peak value(max)"},
                                           {"最小", "Peak value(min)"}}};

// Error modes in stored-value order; Fixed value and Fixed characters pair with the FIXVALUE and
// FIXCHAR fields.
constexpr std::array<Text, 3> kErrorModes{
    {{"前回値", "Previous value"}, {"固定値", "Fixed value"}, {"固定文字列", "Fixed characters"}}};

constexpr std::array<Text, 3> kAutoStart{
    {{"停止", "Stop"}, {"通常記録", "Normal start"}, {"トリガ記録", "Trigger start"}}};

constexpr std::array<Text, 2> kStoringModes{{{"サンプル数", "Samples"}, {"時刻", "Time"}}};

constexpr std::array<Text, 2> kTriggerModes{{{"レベル", "Level"}, {"エッジ", "Edge"}}};

// Uses one text for both languages; the pointer refers to a string literal, which lives for the
// whole program.
constexpr Text Both(const char* text) {
    return {text, text};
}

constexpr std::array<Text, 3> kCommTypes{{Both("Demo"), Both("USB"), Both("LAN")}};

constexpr std::array<Text, 4> kUsbModels{
    {Both("-"), Both("TORVIK N16"), Both("SELDEN N16"), Both("SELDEN N4")}};

constexpr std::array<Text, 3> kLanModels{{Both("None"), Both("SELDEN N16"), Both("SELDEN N4")}};

// Const comes first: a source the list does not hold shows as its first item, which is why an
// unknown source is checked as a constant.
constexpr std::array<Text, 4> kOperandSources{{Both("Const"), Both("AI"), Both("DI"), Both("OI")}};

// Twelve storing rates in ascending order, selected by the stored SPEED value.
constexpr std::array<Text, 12> kStoringRates{
    {Both("100ms"), Both("500ms"), Both("1sec"), Both("2sec"), Both("5sec"), Both("10sec"),
     Both("1min"), Both("2min"), Both("5min"), Both("10min"), Both("30min"), Both("1hour")}};

// Ten intervals in ascending order, for CFG_REC.NORMAL.TRANS.
constexpr std::array<Text, 10> kStoringIntervals{
    {Both("3min"), Both("5min"), Both("10min"), Both("30min"), Both("1hour"), Both("6hour"),
     Both("12hour"), Both("1day"), Both("1week"), Both("1month")}};

constexpr std::array<Text, 7> kWeekdays{
    {Both("Sun"), Both("Mon"), Both("Tue"), Both("Wed"), Both("Thu"), Both("Fri"), Both("Sat")}};

// Pens also take DO channels, which operands and reports do not offer.
constexpr std::array<Text, 5> kPenSources{
    {Both("None"), Both("AI"), Both("DI"), Both("OI"), Both("DO")}};

constexpr std::array<Text, 3> kReportSources{{Both("None"), Both("AI"), Both("OI")}};

}  // namespace

std::span<const Text> AiMessages() {
    return kAiMessages;
}

// Takes an AI index, not an OI one: it reads the full AI table, so a caller holding an ai_msg
// value needs no mapping to the compacted OI position.
const Text& OiMessage(int aiIndex) {
    return kAiMessages[aiIndex];
}

// In this compacted table, position k is the k-th AI entry that InOiTable keeps, so entries past a
// dropped index sit lower than their AI index.
std::span<const Text> OiMessages() {
    return kOiMessages;
}

std::span<const Text> DiMessages() {
    return kDiMessages;
}

// DO entries share the DI name and comment messages, the first two DI entries.
std::span<const Text> DoMessages() {
    return std::span<const Text>(kDiMessages).first(2);
}

// Separate messages cover a port out of range, one already in use, one without permission and one
// that cannot be used.
const Text kHttpPortMessage{"範囲外：Port", "Setting error: Port"};
const Text kHttpPortInUseMessage{"使用中のポート：Port", "Port already in use: Port"};
const Text kHttpPortDeniedMessage{"使用する権限のないポート：Port",
                                  "No permission to use this port: Port"};
const Text kHttpPortUnusableMessage{"使用できないポート：Port", "Port cannot be used: Port"};

std::span<const Text> ReportChannelMessages() {
    return kReportChannelMessages;
}
const Text kReportFixCharMessage{"文字数オーバー：固定文字列", "Setting error: Fixed characters"};

std::span<const Text> TrendBasicMessages() {
    return kTrendBasicMessages;
}
std::span<const Text> TrendPenMessages() {
    return kTrendPenMessages;
}

const Text kAdjustmentOffsetLabel{"オフセット", "Offset"};
const Text kAdjustmentGainLabel{"ゲイン", "Gain"};
const Text kWirelessAddressLabel{"IPアドレス", "IP Address"};
const Text kWirelessMaskLabel{"サブネットマスク", "Subnet mask"};
const Text kWirelessGatewayLabel{"デフォルトゲートウェイ", "Default gateway"};
const Text kWirelessDhcpStartLabel{"DHCP開始IPアドレス", "DHCP Start IP Address"};
const Text kWirelessSsidLabel{"SSID", "SSID"};
const Text kWirelessKeyLabel{"KEY", "KEY"};

// Also serves the BAND.MODE fields, whose choices read as Disable and Enable.
std::span<const Text> InvertChoices() {
    return kInvert;
}
std::span<const Text> OiFunctionChoices() {
    return kOiFunctions;
}
const Text kWirelessPortLabel{"TCPポート番号", "TCP Port"};
std::span<const Text> ReportPeriodModeChoices() {
    return kPeriodModes;
}
std::span<const Text> ReportDailyModeChoices() {
    return kDailyModes;
}
std::span<const Text> ReportErrorModeChoices() {
    return kErrorModes;
}
std::span<const Text> AutoStartChoices() {
    return kAutoStart;
}
std::span<const Text> StoringModeChoices() {
    return kStoringModes;
}
std::span<const Text> TriggerModeChoices() {
    return kTriggerModes;
}
std::span<const Text> CommTypeChoices() {
    return kCommTypes;
}
std::span<const Text> UsbModelChoices() {
    return kUsbModels;
}
std::span<const Text> LanModelChoices() {
    return kLanModels;
}
std::span<const Text> OperandSourceChoices() {
    return kOperandSources;
}
std::span<const Text> StoringRateChoices() {
    return kStoringRates;
}
std::span<const Text> StoringIntervalChoices() {
    return kStoringIntervals;
}
std::span<const Text> WeekdayChoices() {
    return kWeekdays;
}
std::span<const Text> PenSourceChoices() {
    return kPenSources;
}
std::span<const Text> ReportSourceChoices() {
    return kReportSources;
}

const Text kCopyText{"コピー", "Copy"};
const Text kPasteText{"貼り付け", "Paste"};
// The same English text is used in both languages.
const Text kAlreadyStarted{"Vantrel is already started.", "Vantrel is already started."};
const Text kCloseQuestion{"終了してもよろしいですか？", "Close Vantrel. OK?"};
const Text kRestartNotice{"機器の再起動後に設定が有効となります。",
                          "The settings will take effect after the device is restarted."};
const Text kDiscardQuestion{"設定を破棄してもよろしいですか？",
                            "Are you sure you want to discard the settings?"};
const Text kErrorText{"ERROR", "ERROR"};
const Text kAlarmZoneText{"イベント設定", "Alarm zone setting"};
// Carries a %1 placeholder for the caller to replace.
const Text kZoneText{"領域%1", "Zone%1"};
const Text kBasicTabText{"基本", "Basic"};
const Text kCancelText{"キャンセル", "Cancel"};
const Text kYesText{"はい", "Yes"};
const Text kNoText{"いいえ", "No"};

}  // namespace vantrel
