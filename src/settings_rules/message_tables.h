#pragma once

#include <array>
#include <span>

#include "settings_rules/bilingual_text.h"

namespace vantrel {

// Error message tables, one per dialog, in field order.
namespace ai_msg {
enum : int {
    Name,
    Comment,
    Zero,
    Span,
    Gain,
    Unit,
    Zone5Delay,
    Zone5Lower,
    Zone4Upper,
    Zone4Delay,
    Zone4Lower,
    Zone3Upper,
    Zone3Delay,
    Zone3Lower,
    Zone2Upper,
    Zone2Delay,
    Zone2Lower,
    Zone1Upper,
    Zone1Delay,
    Zone4Order,
    Zone3Order,
    Zone2Order,
    Boundary45,
    Boundary34,
    Boundary23,
    Boundary12,
    ScaleEqual,
    RangePre,
    RangePost,
    Count
};
}
std::span<const Text> AiMessages();
// The AI table without the Gain and range limit entries; indexed by the ai_msg numbers.
const Text& OiMessage(int aiIndex);
std::span<const Text> OiMessages();

namespace di_msg {
enum : int { Name, Comment, OnDisp, OnDelay, OffDisp, OffDelay, Count };
}
std::span<const Text> DiMessages();
std::span<const Text> DoMessages();  // the first two DI entries

extern const Text kHttpPortMessage;
// A new port the web server could not listen on: taken by another program, or reserved to the
// system (below 1024) for a recorder without that right.
extern const Text kHttpPortInUseMessage;
extern const Text kHttpPortDeniedMessage;
extern const Text kHttpPortUnusableMessage;
inline constexpr Text kHttpLoginLabel{"ログイン名", "Login"};
inline constexpr Text kHttpPasswordLabel{"パスワード", "Password"};
// The HTTP dialog reports an invalid login or password with the rule it breaks.
inline constexpr Text kHttpLoginMessage{"ログイン名：英数字と「_」で1～32バイト",
                                        "Login: 1 to 32 bytes of letters, digits and \"_\""};
inline constexpr Text kHttpPasswordMessage{"パスワード：英数字と「_」で32バイトまで",
                                           "Password: up to 32 bytes of letters, digits and \"_\""};
namespace rep_msg {
enum : int { Upper, Lower, FixValue, Count };
}
std::span<const Text> ReportChannelMessages();
// Report texts that do not fit their settings field.
inline constexpr Text kReportTitleLabel{"タイトル", "Page title"};
extern const Text kReportFixCharMessage;
namespace trend_msg {
enum : int { Samples, Pre, Post, Count };
}
std::span<const Text> TrendBasicMessages();
namespace pen_msg {
enum : int { Upper, Lower, Count };
}
std::span<const Text> TrendPenMessages();

// Device setup dialogs: a refused field is reported with its label.
extern const Text kAdjustmentOffsetLabel;
extern const Text kAdjustmentGainLabel;
extern const Text kWirelessAddressLabel;
extern const Text kWirelessMaskLabel;
extern const Text kWirelessGatewayLabel;
extern const Text kWirelessDhcpStartLabel;
extern const Text kWirelessSsidLabel;
extern const Text kWirelessKeyLabel;

// Choice lists; the position is the stored number.
std::span<const Text> InvertChoices();  // also the range limit on/off
std::span<const Text> OiFunctionChoices();
// Address, port and time-out.
inline constexpr std::array<Text, 3> kLanColumnLabels{
    {{"IPアドレス", "IP Address"}, {"PORT", "PORT"}, {"タイムアウト[s]", "Timeout[s]"}}};
extern const Text kWirelessPortLabel;
std::span<const Text> ReportPeriodModeChoices();
std::span<const Text> ReportDailyModeChoices();
std::span<const Text> ReportErrorModeChoices();
std::span<const Text> AutoStartChoices();
std::span<const Text> StoringModeChoices();
std::span<const Text> TriggerModeChoices();
// Lists whose names read the same in both languages.
std::span<const Text> CommTypeChoices();
std::span<const Text> UsbModelChoices();  // by CFG_COM MACHINE, "-" for none
std::span<const Text> LanModelChoices();  // by TARGETn MACHINE
std::span<const Text> OperandSourceChoices();
std::span<const Text> StoringRateChoices();
std::span<const Text> StoringIntervalChoices();
std::span<const Text> WeekdayChoices();
std::span<const Text> PenSourceChoices();
std::span<const Text> ReportSourceChoices();

// Texts shared by the shell.
extern const Text kCopyText;
extern const Text kPasteText;
extern const Text kAlreadyStarted;
extern const Text kCloseQuestion;
extern const Text kRestartNotice;
extern const Text kDiscardQuestion;
extern const Text kErrorText;
extern const Text kAlarmZoneText;
inline constexpr Text kAlarmOutputText{"警報出力", "Alarm output"};
inline constexpr Text kResetOiText{"演算リセット", "Reset function value"};
extern const Text kZoneText;  // %1: the zone number, 1 for the lowest zone
extern const Text kBasicTabText;
inline constexpr Text kTriggerText{"トリガ", "Trigger"};
inline constexpr Text kMessageText{"メッセージ", "Message"};
extern const Text kCancelText;
extern const Text kYesText;
extern const Text kNoText;

}  // namespace vantrel
