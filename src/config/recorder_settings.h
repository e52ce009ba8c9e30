#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "config/settings_enums.h"

namespace vantrel {

// Fixed channel counts of the recorder.
inline constexpr int kAiCount = 16;
inline constexpr int kDiCount = 2;
inline constexpr int kOiCount = 16;
inline constexpr int kDoCount = 2;
inline constexpr int kPenCount = 16;
inline constexpr int kReportChannelCount = 16;
inline constexpr int kLanUnitCount = 4;
inline constexpr int kZoneCount = 5;
inline constexpr int kStateCount = 2;  // OFF, ON of a DI or DO
inline constexpr int kOperandCount = 8;

// Text fields: N bytes of UTF-8 text plus the terminator; bytes after the text are zero.
inline constexpr int kIpAddressLength = 31;
inline constexpr int kWebTextLength = 32;
inline constexpr int kNameLength = 48;
inline constexpr int kUnitLength = 24;
inline constexpr int kDispLength = 24;
inline constexpr int kMessageLength = 96;
inline constexpr int kTitleLength = 96;
inline constexpr int kFixCharLength = 24;

struct TypeSettings {
    CommType COMM;
};

struct ComSettings {
    uint16_t COM_PORT;  // COM1..COM20
    uint16_t MACHINE;   // 0 none, 1 TORVIK N16, 2 SELDEN N16, 3 SELDEN N4
};

struct TargetSettings {
    char IPADR[kIpAddressLength + 1];
    uint16_t PORT;
    uint16_t TIMEOUT;  // seconds
    uint16_t MACHINE;  // 0 none, 1 SELDEN N16, 2 SELDEN N4
};

struct LanSettings {
    uint16_t COUNT;
    TargetSettings TARGET[kLanUnitCount];
};

struct WebSettings {
    uint32_t PORT;
    char LOGIN[kWebTextLength + 1];
    char PASSWORD[kWebTextLength + 1];
};

struct AiSettings {
    char NAME[kNameLength + 1];
    char COMMENT[kNameLength + 1];
    AiType TYPE;
    double ZERO;  // SCALE/ZERO
    double SPAN;  // SCALE/SPAN
    double GAIN;  // SCALE/GAIN, kept but not used by any processing
    int16_t PLACE;
    char UNIT[kUnitLength + 1];
    OnOff MODE;  // BAND/MODE: range limit
    double PRE_UPPER;
    double PRE_LOWER;
    double PST_UPPER;
    double PST_LOWER;
};

struct DiSettings {
    char NAME[kNameLength + 1];
    char COMMENT[kNameLength + 1];
    OnOff INVERT;
};

struct OiOperand {
    OperandSource CH_TYPE;
    uint16_t CH_NO;
    double CONST;
};

struct OiSettings {
    char NAME[kNameLength + 1];
    char COMMENT[kNameLength + 1];
    int16_t PLACE;
    char UNIT[kUnitLength + 1];
    OiType TYPE;
    OiOperand PARAM_X[kOperandCount];
    OiOperand PARAM_K[kOperandCount];
    OiOperand PARAM_A[kOperandCount];
};

struct DoSettings {
    char NAME[kNameLength + 1];
    char COMMENT[kNameLength + 1];
    OnOff INVERT;
};

struct ZoneSettings {
    char NAME[kNameLength + 1];
    double U;           // LEVEL/U
    double L;           // LEVEL/L
    uint32_t DELAY;     // 100 ms ticks
    uint32_t COLOR;     // 0xRRGGBB
    uint32_t DO;        // bit n drives DO n+1
    uint32_t RESET_OI;  // bit n resets OI n+1
    OnOff TRIG;
    char UPPER[kMessageLength + 1];  // MESSAGE/UPPER: entered from below
    char LOWER[kMessageLength + 1];  // MESSAGE/LOWER: entered from above
};

struct AlarmSettings {
    int16_t NUM;  // zones in use; 0 switches alarms off
    ZoneSettings ZONE[kZoneCount];
};

struct DiZoneSettings {
    char DISP[kDispLength + 1];
    uint32_t DELAY;
    uint32_t RESET_OI;
    uint32_t COLOR;
    OnOff TRIG;
    char MESSAGE[kMessageLength + 1];
};

struct DoZoneSettings {
    char DISP[kDispLength + 1];
    uint32_t COLOR;
};

// All alarm settings form one group so that one check value covers them and the per-channel
// check values do not. In config.xml they are nested in each channel's ALARM element.
struct AlarmGroup {
    AlarmSettings AI[kAiCount];
    DiZoneSettings DI[kDiCount][kStateCount];  // [channel][0 OFF, 1 ON]
    AlarmSettings OI[kOiCount];
    DoZoneSettings DO[kDoCount][kStateCount];
};

struct RecSettings {
    AutoStart ASTART;
    RecordSpeed SPEED;
    DivisionMode MODE;      // NORMAL/MODE
    uint32_t SAMPLES;       // NORMAL/SAMPLES
    FileSpan TRANS;         // NORMAL/TRANS
    uint32_t HOUR;          // NORMAL/HOUR
    uint32_t WEEK;          // NORMAL/WEEK, 0 Sunday
    TriggerMode TRIG_MODE;  // TRIG/MODE
    uint32_t PRE;           // TRIG/PRE
    uint32_t PST;           // TRIG/PST
};

struct PenSettings {
    PenSource CH_TYPE;
    uint16_t CH_NO;
    uint32_t COLOR;
    double UPPER;  // RANGE/UPPER
    double LOWER;  // RANGE/LOWER
};

struct ReportPageSettings {
    char TITLE[kTitleLength + 1];
    uint16_t OFFSET;  // start month (YEAR), start day (MON) or start hour (DAY), 0-based
};

struct ReportCommonSettings {
    ReportPageSettings YEAR;
    ReportPageSettings MON;
    ReportPageSettings DAY;
};

struct ReportChannelSettings {
    ReportSource CH_TYPE;
    uint16_t CH_NO;
    DailyMode CH_MODE_D;
    PeriodMode CH_MODE_MY;
    OnOff BAND_MODE;                   // BAND/MODE
    double UPPER;                      // BAND/UPPER
    double LOWER;                      // BAND/LOWER
    ErrorMode ERROR_MODE;              // ERROR/MODE
    double FIXVALUE;                   // ERROR/FIXVALUE
    char FIXCHAR[kFixCharLength + 1];  // ERROR/FIXCHAR
};

struct ReportSettings {
    ReportCommonSettings COM;
    ReportChannelSettings CH[kReportChannelCount];
};

// CRC-32 values over parts of the record; consumers compare them to detect relevant changes.
struct CheckValues {
    uint32_t checkComm;
    uint32_t checkCom;
    uint32_t checkLan;  // TIMEOUT fields counted as zero
    uint32_t checkWeb;
    uint32_t checkAi;
    uint32_t checkDi;
    uint32_t checkOi;
    uint32_t checkDo;
    uint32_t checkAlarm;
    uint32_t checkRec;
    uint32_t checkPen;
    uint32_t checkRep;
    uint32_t checkAiChannel[kAiCount];
    uint32_t checkDiChannel[kDiCount];
    uint32_t checkOiChannel[kOiCount];
    uint32_t checkDoChannel[kDoCount];
    uint32_t checkAcquisition;
    uint32_t checkTrend;
    uint32_t checkReport;
};

// The whole settings record. A published record never changes; edits are made on a copy.
struct RecorderSettings {
    TypeSettings CFG_TYPE;
    ComSettings CFG_COM;
    LanSettings CFG_LAN;
    WebSettings CFG_WEB;
    AiSettings CFG_AI[kAiCount];
    DiSettings CFG_DI[kDiCount];
    OiSettings CFG_OI[kOiCount];
    DoSettings CFG_DO[kDoCount];
    AlarmGroup ALARM;
    RecSettings CFG_REC;
    PenSettings CFG_PEN[kPenCount];
    ReportSettings CFG_REP;
    CheckValues check;
};

// Records are copied as plain values (dialog copies, publication slots).
static_assert(std::is_trivially_copyable_v<RecorderSettings>);

// Zero-fills the record and writes every default.
void SetDefaults(RecorderSettings& settings);
// A record of defaults on the heap, for callers that keep or copy one without a large stack frame.
std::unique_ptr<RecorderSettings> MakeDefaultSettings();

// Fills `settings.check` from the rest of the record.
void ComputeCheckValues(RecorderSettings& settings);

// Cross-field check of a record read from config.xml.
bool ValidateSettings(const RecorderSettings& settings);
// The cross-field rules the record breaks, one text each ("Parameter error: <VTR1>...").
std::vector<std::string> SettingsFaults(const RecorderSettings& settings);

// A USB connection without a unit model runs the demo unit instead.
void ApplyMachineFixup(RecorderSettings& settings);

}  // namespace vantrel
