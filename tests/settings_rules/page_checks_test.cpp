/*
 * Pins down which field FirstSettingsFault refuses first in a whole set of recorder settings, and
 * with which Japanese and English message. Each table case starts from fresh default settings,
 * applies one change through its lambda, and ExpectCase passes the result to test::ExpectFault,
 * which runs the check once per language. An empty field string means the settings must be
 * accepted. The tables cover the connection, AI, DI, OI, trend, pen, report and HTTP pages, and
 * one test pins the order in which the pages are visited. LoginGivenAsText calls HttpLoginFault
 * directly on plain strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"
#include "expect_fault.h"
#include "settings_rules/settings_checks.h"

namespace vantrel {
namespace {

// Used for a number field that must be refused although it is neither too high nor too low. It is
// also used for a field the page does not read, which may then hold anything.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest double above schema::kValueLimit: nextafter steps one representable value toward
// twice the limit. The limit itself stays acceptable, and this is the first value past it.
const double kAboveLimit = std::nextafter(schema::kValueLimit, 2 * schema::kValueLimit);
// A refused login or password reports its rule text rather than a generic out-of-range message.
// The HTTP table and LoginGivenAsText both compare against these four strings.
constexpr const char* kLoginRuleJa = "ログイン名：英数字と「_」で1～32バイト";
constexpr const char* kLoginRuleEn = "Login: 1 to 32 bytes of letters, digits and \"_\"";
constexpr const char* kPasswordRuleJa = "パスワード：英数字と「_」で32バイトまで";
constexpr const char* kPasswordRuleEn = "Password: up to 32 bytes of letters, digits and \"_\"";

// Each case gets its own heap-allocated settings filled by SetDefaults, so a change made by one
// case never reaches the next.
std::unique_ptr<RecorderSettings> Defaults() {
    auto settings = std::make_unique<RecorderSettings>();
    SetDefaults(*settings);
    return settings;
}

// Two LAN units with valid rows.
void TwoLanUnits(RecorderSettings& s) {
    // COMM = Lan is what makes the rows checked. The default row 0 address passes as long as LAN
    // is not chosen, but is refused once it is, as the order test shows. A COUNT of 2 brings row 1
    // into the check as well.
    s.CFG_TYPE.COMM = CommType::Lan;
    s.CFG_LAN.COUNT = 2;
    SetText(s.CFG_LAN.TARGET[0].IPADR, "192.168.0.10");
    SetText(s.CFG_LAN.TARGET[1].IPADR, "192.168.0.11");
}

// Three AI zones with limits in order: Zone1 up to 20, Zone2 20..40, Zone3 from 40.
void ThreeZones(RecorderSettings& s, int ai) {
    // Only the partition count is set here; the zone limits and delays come from SetDefaults. The
    // cases below therefore rely on those defaults being ordered as the comment above says.
    s.ALARM.AI[ai].NUM = 3;
}

// One row of a table test: a name for SCOPED_TRACE, the change applied to default settings, and
// the expected field path with its message in each language.
struct PageCase {
    const char* name;
    std::function<void(RecorderSettings&)> change;
    const char* field;  // empty: accepted
    const char* ja;
    const char* en;
};

// Every table sends many cases through the same assertions, so the trace adds the case name to any
// failure raised in this scope.
void ExpectCase(const PageCase& c) {
    SCOPED_TRACE(c.name);
    auto settings = Defaults();
    c.change(*settings);
    // The same settings are checked once per language; only the message may differ between the two
    // runs, the field must not.
    test::ExpectFault([&](UiLanguage language) { return FirstSettingsFault(*settings, language); },
                      c.field, c.ja, c.en);
}

TEST(SettingsChecks, DefaultsAreAccepted) {
    // With no change, the defaults must pass every page; this is the baseline the other cases
    // build on.
    ExpectCase({"defaults", [](RecorderSettings&) {}, "", "", ""});
}

TEST(SettingsChecks, ConnectionChecksTheLanRowsInUseRowByRow) {
    const PageCase cases[] = {
        {"two rows", TwoLanUnits, "", "", ""},
        {"empty address",
         [](RecorderSettings& s) {
             // Row 1's empty address is refused, so every row in use needs an address.
             TwoLanUnits(s);
             SetText(s.CFG_LAN.TARGET[1].IPADR, "");
         },
         "CFG_LAN/TARGET1/IPADR", "IPアドレス", "IP Address"},
        {"octet above 255",
         [](RecorderSettings& s) {
             // Four dotted parts are not enough: an octet of 256 makes the address invalid.
             TwoLanUnits(s);
             SetText(s.CFG_LAN.TARGET[0].IPADR, "192.168.0.256");
         },
         "CFG_LAN/TARGET0/IPADR", "IPアドレス", "IP Address"},
        {"port 0",
         [](RecorderSettings& s) {
             // PORT is refused at 0 and accepted at 1, as the next case shows.
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[0].PORT = 0;
         },
         "CFG_LAN/TARGET0/PORT", "PORT", "PORT"},
        {"port 1",
         [](RecorderSettings& s) {
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[0].PORT = 1;
         },
         "", "", ""},
        {"timeout 0",
         [](RecorderSettings& s) {
             // TIMEOUT must lie within 1..30 seconds: 0 and 31 are refused, 30 is accepted.
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[1].TIMEOUT = 0;
         },
         "CFG_LAN/TARGET1/TIMEOUT", "タイムアウト[s]", "Timeout[s]"},
        {"timeout 30",
         [](RecorderSettings& s) {
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[1].TIMEOUT = 30;
         },
         "", "", ""},
        {"timeout 31",
         [](RecorderSettings& s) {
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[1].TIMEOUT = 31;
         },
         "CFG_LAN/TARGET1/TIMEOUT", "タイムアウト[s]", "Timeout[s]"},
        // Address before port within a row, and the first row before the second.
        {"row order",
         [](RecorderSettings& s) {
             // Row 0 has both a three-part address and port 0, and row 1 has an empty address.
             // Only TARGET0/IPADR is expected, the first of the three in that order.
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[0].PORT = 0;
             SetText(s.CFG_LAN.TARGET[0].IPADR, "1.2.3");
             SetText(s.CFG_LAN.TARGET[1].IPADR, "");
         },
         "CFG_LAN/TARGET0/IPADR", "IPアドレス", "IP Address"},
        {"row beyond the count",
         [](RecorderSettings& s) {
             // Row 2 lies past COUNT = 2, so its port of 0 goes unchecked.
             TwoLanUnits(s);
             s.CFG_LAN.TARGET[2].PORT = 0;
         },
         "", "", ""},
        // A count the dialog does not offer shows as one unit.
        {"count 3 uses one row",
         [](RecorderSettings& s) {
             // With COUNT = 3 only row 0 is checked, so row 1's empty address passes.
             TwoLanUnits(s);
             s.CFG_LAN.COUNT = 3;
             SetText(s.CFG_LAN.TARGET[1].IPADR, "");
         },
         "", "", ""},
        {"USB ignores the rows",
         [](RecorderSettings& s) {
             // On USB even a zero timeout in row 0 is accepted, because the LAN rows are not
             // checked at all.
             s.CFG_TYPE.COMM = CommType::Usb;
             s.CFG_LAN.TARGET[0].TIMEOUT = 0;
         },
         "", "", ""},
    };
    for (const PageCase& c : cases)
        ExpectCase(c);
}

TEST(SettingsChecks, AiPageChecksItsNumbersThenScaleZonesAndRangeLimit) {
    const PageCase cases[] = {
        {"zero at the limit", [](RecorderSettings& s) { s.CFG_AI[0].ZERO = -1e10; }, "", "", ""},
        {"zero beyond the limit", [](RecorderSettings& s) { s.CFG_AI[3].ZERO = -kAboveLimit; },
         "CFG_AI/AI3/SCALE/ZERO", "範囲外：スケール 0%", "Setting error: Scaling 0%"},
        {"span not a number", [](RecorderSettings& s) { s.CFG_AI[0].SPAN = kNaN; },
         "CFG_AI/AI0/SCALE/SPAN", "範囲外：スケール 100%", "Setting error: Scaling 100%"},
        {"gain beyond the limit", [](RecorderSettings& s) { s.CFG_AI[0].GAIN = kAboveLimit; },
         "CFG_AI/AI0/SCALE/GAIN", "範囲外：Gain", "Setting error: Gain"},
        {"scale 0% = 100%", [](RecorderSettings& s) { s.CFG_AI[0].ZERO = s.CFG_AI[0].SPAN; },
         "CFG_AI/AI0/SCALE/ZERO", "範囲外：スケール 0% = 100%", "Setting error: Scaling 0% = 100%"},
        // The number fields are checked before the page's rules.
        {"fields before rules",
         [](RecorderSettings& s) {
             // Both the ZERO = SPAN rule and zone 1's delay of 1000 are broken here; the delay is
             // the one reported.
             s.CFG_AI[0].ZERO = s.CFG_AI[0].SPAN;
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[0].DELAY = 1000;
         },
         "CFG_AI/AI0/ALARM/ZONE0/DELAY", "範囲外：領域1タイマ", "Setting error: Zone1 Time"},
        {"delay 999",
         [](RecorderSettings& s) {
             // Delays up to 999 pass; 1000 is refused in the next case.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[2].DELAY = 999;
         },
         "", "", ""},
        {"delay 1000 from the top zone down",
         [](RecorderSettings& s) {
             // Zones 1 and 3 both have a delay of 1000 and zone 3 is reported, so delays are
             // checked from the highest zone down.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[0].DELAY = 1000;
             s.ALARM.AI[0].ZONE[2].DELAY = 1000;
         },
         "CFG_AI/AI0/ALARM/ZONE2/DELAY", "範囲外：領域3タイマ", "Setting error: Zone3 Time"},
        {"zone upper beyond the limit",
         [](RecorderSettings& s) {
             // An upper limit just past the value limit is refused on the zone's own LEVEL/U
             // field, before any ordering rule.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[1].U = kAboveLimit;
         },
         "CFG_AI/AI0/ALARM/ZONE1/LEVEL/U", "範囲外：領域2上限", "Setting error: Zone2 Upper limit"},
        {"zone beyond the partitions",
         [](RecorderSettings& s) {
             // Zone 4 lies past NUM = 3, so its delay of 1000 and NaN lower limit are never read.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[3].DELAY = 1000;
             s.ALARM.AI[0].ZONE[3].L = kNaN;
         },
         "", "", ""},
        {"zone 1 above zone 2",
         [](RecorderSettings& s) {
             // Zone 1's upper of 30 rises above zone 2's lower of 20, so the 1/2 boundary fails.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[0].U = 30;
         },
         "CFG_AI/AI0/ALARM/ZONE0/LEVEL/U", "範囲外：領域1上限 > 領域2下限",
         "Setting error: Zone1 Upper limit >= Zone2 Lower limit"},
        {"empty dead band",
         [](RecorderSettings& s) {
             // Zone 1's upper and zone 2's lower may be equal: 20 and 20 are accepted.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[0].U = 20;
             s.ALARM.AI[0].ZONE[1].L = 20;
         },
         "", "", ""},
        {"zone 2 upside down",
         [](RecorderSettings& s) {
             // Inside one zone, a lower limit equal to the upper is refused, unlike at a boundary
             // between zones.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[1].L = 40;
             s.ALARM.AI[0].ZONE[1].U = 40;
         },
         "CFG_AI/AI0/ALARM/ZONE1/LEVEL/L", "範囲外：領域2下限 > 領域2上限",
         "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
        // Boundary 1/2, zone 2, then boundary 2/3.
        {"zone 2 before boundary 2/3",
         [](RecorderSettings& s) {
             // Zone 2 set to 50..45 breaks its own order and also the 2/3 boundary, since 45 is
             // above zone 3's lower of 40. Zone 2's own fault is the one that comes out.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[1].L = 50;
             s.ALARM.AI[0].ZONE[1].U = 45;
         },
         "CFG_AI/AI0/ALARM/ZONE1/LEVEL/L", "範囲外：領域2下限 > 領域2上限",
         "Setting error: Zone2 Lower limit >= Zone2 Upper limit"},
        {"boundary 4/5",
         [](RecorderSettings& s) {
             // Five zones with default limits. Raising zone 4's upper to 81 is expected to overlap
             // zone 5's default lower limit.
             s.ALARM.AI[0].NUM = 5;
             s.ALARM.AI[0].ZONE[3].U = 81;
         },
         "CFG_AI/AI0/ALARM/ZONE3/LEVEL/U", "範囲外：領域4上限 > 領域5下限",
         "Setting error: Zone4 Upper limit >= Zone5 Lower limit"},
        {"the top zone has no order rule",
         [](RecorderSettings& s) {
             // Zone 3's upper of 0 is below its lower of 40, yet it is accepted because the
             // highest zone is not given an order rule.
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[2].U = 0;
         },
         "", "", ""},
        {"range limit off", [](RecorderSettings& s) { s.CFG_AI[0].PRE_LOWER = 50; }, "", "", ""},
        {"range limit on", [](RecorderSettings& s) { s.CFG_AI[0].MODE = OnOff::Enable; }, "", "",
         ""},
        {"pre lower not below pre upper",
         [](RecorderSettings& s) {
             // With MODE on, PRE_LOWER must stay strictly below PRE_UPPER, so equal values are
             // refused.
             s.CFG_AI[0].MODE = OnOff::Enable;
             s.CFG_AI[0].PRE_LOWER = s.CFG_AI[0].PRE_UPPER;
         },
         "CFG_AI/AI0/BAND/PRE_LOWER", "範囲外：範囲制限　制限前", "Setting error: Range limit Pre"},
        {"post upper above pre upper",
         [](RecorderSettings& s) {
             // The post range must stay inside the pre range: 10.001 exceeds the default pre
             // upper, while exactly 10 is accepted in the next case.
             s.CFG_AI[0].MODE = OnOff::Enable;
             s.CFG_AI[0].PST_UPPER = 10.001;
         },
         "CFG_AI/AI0/BAND/PST_UPPER", "範囲外：範囲制限　制限後",
         "Setting error: Range limit Post"},
        {"post upper equal to pre upper",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             s.CFG_AI[0].PST_UPPER = 10;
         },
         "", "", ""},
        {"post lower below pre lower",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             // -10.001 falls below the default pre lower; this is the lower-side counterpart of
             // the previous upper case.
             s.CFG_AI[0].PST_LOWER = -10.001;
         },
         "CFG_AI/AI0/BAND/PST_LOWER", "範囲外：範囲制限　制限後",
         "Setting error: Range limit Post"},
        {"post upper not above post lower",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             // Post upper must be strictly above post lower; equal values are refused.
             s.CFG_AI[0].PST_UPPER = s.CFG_AI[0].PST_LOWER;
         },
         "CFG_AI/AI0/BAND/PST_UPPER", "範囲外：範囲制限　制限後",
         "Setting error: Range limit Post"},
        {"pre not a number",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             // A NaN pre upper is reported on PRE_LOWER, the field that carries the pre-range
             // rule, not on PRE_UPPER itself.
             s.CFG_AI[0].PRE_UPPER = kNaN;
         },
         "CFG_AI/AI0/BAND/PRE_LOWER", "範囲外：範囲制限　制限前", "Setting error: Range limit Pre"},
        // Zones come before the range limit.
        {"zones before range limit",
         [](RecorderSettings& s) {
             s.CFG_AI[0].MODE = OnOff::Enable;
             // With MODE on, a PRE_LOWER of 50 above the default pre upper breaks the range limit,
             // yet the zone 1/2 overlap is what is expected.
             s.CFG_AI[0].PRE_LOWER = 50;
             ThreeZones(s, 0);
             s.ALARM.AI[0].ZONE[0].U = 30;
         },
         "CFG_AI/AI0/ALARM/ZONE0/LEVEL/U", "範囲外：領域1上限 > 領域2下限",
         "Setting error: Zone1 Upper limit >= Zone2 Lower limit"},
    };
    for (const PageCase& c : cases)
        ExpectCase(c);
}

TEST(SettingsChecks, DiAndOiPagesCheckDelaysFunctionsAndZones) {
    const PageCase cases[] = {
        {"DI ON delay", [](RecorderSettings& s) { s.ALARM.DI[1][1].DELAY = 1000; },
         "CFG_DI/DI1/ALARM/ZONE1/DELAY", "範囲外：ON ディレイ", "Setting error: ON Delay time"},
        {"DI ON before OFF",
         [](RecorderSettings& s) {
             // ALARM.DI is indexed by channel, then by state: index 1 carries the ON delay
             // messages and index 0 the OFF ones. With both at 1000, the ON delay is reported
             // first.
             s.ALARM.DI[0][0].DELAY = 1000;
             s.ALARM.DI[0][1].DELAY = 1000;
         },
         "CFG_DI/DI0/ALARM/ZONE1/DELAY", "範囲外：ON ディレイ", "Setting error: ON Delay time"},
        {"DI OFF delay", [](RecorderSettings& s) { s.ALARM.DI[0][0].DELAY = 1000; },
         "CFG_DI/DI0/ALARM/ZONE0/DELAY", "範囲外：OFF ディレイ", "Setting error: OFF Delay time"},
        {"DI delay 999", [](RecorderSettings& s) { s.ALARM.DI[0][0].DELAY = 999; }, "", "", ""},
        {"Sca K1 = K2",
         [](RecorderSettings& s) {
             s.CFG_OI[2].TYPE = OiType::Sca;
             s.CFG_OI[2].PARAM_K[3].CONST = 1;
         },
         "CFG_OI/OI2/PARAM_K2/CONST", "K1 = K2", "K1 = K2"},
        {"Sca K3 = K4 on one channel",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Sca;
             // Both operands name AI channel 4, but their third members, the constants, differ (0
             // and 7). They still count as equal, so a channel operand is compared without its
             // constant.
             s.CFG_OI[0].PARAM_K[2].CONST = 1;
             s.CFG_OI[0].PARAM_K[3] = {OperandSource::Ai, 4, 0};
             s.CFG_OI[0].PARAM_K[4] = {OperandSource::Ai, 4, 7};
         },
         "CFG_OI/OI0/PARAM_K4/CH_NO", "K3 = K4", "K3 = K4"},
        {"Delay T 100",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Delay;
             // T is read from PARAM_K[1]: 100 is accepted, while 101 and -1 are refused.
             s.CFG_OI[0].PARAM_K[1].CONST = 100;
         },
         "", "", ""},
        {"Delay T 101",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Delay;
             s.CFG_OI[0].PARAM_K[1].CONST = 101;
         },
         "CFG_OI/OI0/PARAM_K1/CONST", "T", "T"},
        {"Delay T -1",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Delay;
             s.CFG_OI[0].PARAM_K[1].CONST = -1;
         },
         "CFG_OI/OI0/PARAM_K1/CONST", "T", "T"},
        {"Anasum cutout 120",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Anasum;
             // Anasum needs X1 to name a channel; an AI source here and an OI source below both
             // satisfy that. The cutout in PARAM_K[3] may be 120 but not 120.5.
             s.CFG_OI[0].PARAM_X[1].CH_TYPE = OperandSource::Ai;
             s.CFG_OI[0].PARAM_K[3].CONST = 120;
         },
         "", "", ""},
        {"Anasum cutout above 120",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Anasum;
             s.CFG_OI[0].PARAM_X[1].CH_TYPE = OperandSource::Oi;
             s.CFG_OI[0].PARAM_K[3].CONST = 120.5;
         },
         "CFG_OI/OI0/PARAM_K3/CONST", "ドロップアウト", "Low-end cutout(%)"},
        {"Anasum input not a channel",
         [](RecorderSettings& s) { s.CFG_OI[0].TYPE = OiType::Anasum; },
         "CFG_OI/OI0/PARAM_X1/CH_TYPE", "X1", "X1"},
        {"Add constant beyond the limit",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Add;
             // Add reads A0 as a constant, so a value past the limit is refused on its CONST
             // field.
             s.CFG_OI[0].PARAM_A[0].CONST = kAboveLimit;
         },
         "CFG_OI/OI0/PARAM_A0/CONST", "A0", "A0"},
        {"a channel operand ignores its constant",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Add;
             // A DI channel operand with a NaN constant is accepted, because the constant of a
             // channel operand is not checked.
             s.CFG_OI[0].PARAM_A[0] = {OperandSource::Di, 1, kNaN};
         },
         "", "", ""},
        {"slots the function does not read",
         [](RecorderSettings& s) { s.CFG_OI[0].PARAM_K[7].CONST = kNaN; }, "", "", ""},
        // Zone fields, then the function, then the zone order.
        {"OI zone field first",
         [](RecorderSettings& s) {
             // Zone 1's upper of 30 and an Anasum whose X1 is not a channel are also faults here,
             // but zone 2's delay field is reported before both.
             s.CFG_OI[0].TYPE = OiType::Anasum;
             s.ALARM.OI[0].NUM = 2;
             s.ALARM.OI[0].ZONE[0].U = 30;
             s.ALARM.OI[0].ZONE[1].DELAY = 1000;
         },
         "CFG_OI/OI0/ALARM/ZONE1/DELAY", "範囲外：領域2タイマ", "Setting error: Zone2 Time"},
        {"OI function before zone order",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Anasum;
             // With the delays valid, the Anasum X1 fault comes before the zone 1/2 overlap.
             s.ALARM.OI[0].NUM = 2;
             s.ALARM.OI[0].ZONE[0].U = 30;
         },
         "CFG_OI/OI0/PARAM_X1/CH_TYPE", "X1", "X1"},
        {"OI zone order",
         [](RecorderSettings& s) {
             // OI channel 15 has no function fault, so its zone 1/2 overlap is the fault reached.
             s.ALARM.OI[15].NUM = 2;
             s.ALARM.OI[15].ZONE[0].U = 30;
         },
         "CFG_OI/OI15/ALARM/ZONE0/LEVEL/U", "範囲外：領域1上限 > 領域2下限",
         "Setting error: Zone1 Upper limit >= Zone2 Lower limit"},
    };
    for (const PageCase& c : cases)
        ExpectCase(c);
}

TEST(SettingsChecks, TrendReportAndHttpPagesCheckTheirRanges) {
    const PageCase cases[] = {
        {"samples 999", [](RecorderSettings& s) { s.CFG_REC.SAMPLES = 999; },
         "CFG_REC/NORMAL/SAMPLES", "範囲外：分割サンプル数", "Setting error: Samples"},
        {"samples 1000", [](RecorderSettings& s) { s.CFG_REC.SAMPLES = 1000; }, "", "", ""},
        {"samples 50000", [](RecorderSettings& s) { s.CFG_REC.SAMPLES = 50000; }, "", "", ""},
        {"samples 50001", [](RecorderSettings& s) { s.CFG_REC.SAMPLES = 50001; },
         "CFG_REC/NORMAL/SAMPLES", "範囲外：分割サンプル数", "Setting error: Samples"},
        {"samples unused when dividing by time",
         [](RecorderSettings& s) {
             // In time division SAMPLES is not read, so even 0 passes.
             s.CFG_REC.MODE = DivisionMode::Time;
             s.CFG_REC.SAMPLES = 0;
         },
         "", "", ""},
        {"pre 5000", [](RecorderSettings& s) { s.CFG_REC.PRE = 5000; }, "", "", ""},
        {"pre 5001", [](RecorderSettings& s) { s.CFG_REC.PRE = 5001; }, "CFG_REC/TRIG/PRE",
         "範囲外：トリガ前サンプル数", "Setting error: Pre trigger"},
        {"pre 0", [](RecorderSettings& s) { s.CFG_REC.PRE = 0; }, "", "", ""},
        {"post 0", [](RecorderSettings& s) { s.CFG_REC.PST = 0; }, "CFG_REC/TRIG/PST",
         "範囲外：トリガ後サンプル数", "Setting error: Post trigger"},
        {"post 1", [](RecorderSettings& s) { s.CFG_REC.PST = 1; }, "", "", ""},
        {"post 5001", [](RecorderSettings& s) { s.CFG_REC.PST = 5001; }, "CFG_REC/TRIG/PST",
         "範囲外：トリガ後サンプル数", "Setting error: Post trigger"},
        {"pen upper beyond the limit",
         [](RecorderSettings& s) { s.CFG_PEN[4].UPPER = kAboveLimit; }, "CFG_PEN/PEN4/RANGE/UPPER",
         "範囲外：上限", "Setting error: Upper limit"},
        {"pen lower equal to upper", [](RecorderSettings& s) { s.CFG_PEN[0].LOWER = 100; },
         "CFG_PEN/PEN0/RANGE/LOWER", "範囲外：下限", "Setting error: Lower limit"},
        {"pen lower just below upper", [](RecorderSettings& s) { s.CFG_PEN[0].LOWER = 99.999; }, "",
         "", ""},
        {"report range off", [](RecorderSettings& s) { s.CFG_REP.CH[0].UPPER = kNaN; }, "", "", ""},
        {"report upper",
         [](RecorderSettings& s) {
             // BAND_MODE on brings the report band under check; in the previous case it is off and
             // a NaN upper passes.
             s.CFG_REP.CH[1].BAND_MODE = OnOff::Enable;
             s.CFG_REP.CH[1].UPPER = kNaN;
         },
         "CFG_REP/CH1/BAND/UPPER", "範囲外：上限", "Setting error: Upper"},
        {"report lower",
         [](RecorderSettings& s) {
             s.CFG_REP.CH[1].BAND_MODE = OnOff::Enable;
             s.CFG_REP.CH[1].LOWER = -kAboveLimit;
         },
         "CFG_REP/CH1/BAND/LOWER", "範囲外：下限", "Setting error: Lower"},
        {"report fixed value",
         [](RecorderSettings& s) {
             // FIXVALUE is only checked when the error mode is FixValue; in the next case, which
             // keeps the default error mode, a NaN passes.
             s.CFG_REP.CH[0].ERROR_MODE = ErrorMode::FixValue;
             s.CFG_REP.CH[0].FIXVALUE = kAboveLimit;
         },
         "CFG_REP/CH0/ERROR/FIXVALUE", "範囲外：固定値", "Setting error: Fixed value"},
        {"fixed value unused", [](RecorderSettings& s) { s.CFG_REP.CH[0].FIXVALUE = kNaN; }, "", "",
         ""},
        {"HTTP port 0", [](RecorderSettings& s) { s.CFG_WEB.PORT = 0; }, "CFG_WEB/PORT",
         "範囲外：Port", "Setting error: Port"},
        {"HTTP port 1", [](RecorderSettings& s) { s.CFG_WEB.PORT = 1; }, "", "", ""},
        {"HTTP port 65535", [](RecorderSettings& s) { s.CFG_WEB.PORT = 65535; }, "", "", ""},
        {"HTTP port 65536", [](RecorderSettings& s) { s.CFG_WEB.PORT = 65536; }, "CFG_WEB/PORT",
         "範囲外：Port", "Setting error: Port"},
        // A refused login or password is told the rule it breaks.
        {"login with a space", [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, "ad min"); },
         "CFG_WEB/LOGIN", kLoginRuleJa, kLoginRuleEn},
        {"password with a hyphen",
         [](RecorderSettings& s) { SetText(s.CFG_WEB.PASSWORD, "pass-word"); }, "CFG_WEB/PASSWORD",
         kPasswordRuleJa, kPasswordRuleEn},
        // An empty login would admit anyone without one.
        {"empty login", [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, ""); }, "CFG_WEB/LOGIN",
         kLoginRuleJa, kLoginRuleEn},
        {"empty password", [](RecorderSettings& s) { SetText(s.CFG_WEB.PASSWORD, ""); }, "", "",
         ""},
        {"login of 32 bytes",
         [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, std::string(32, 'a')); }, "", "", ""},
    };
    for (const PageCase& c : cases)
        ExpectCase(c);
}

// A login given as text, as vantreld --set-login takes it, meets the same rules; a text longer
// than the field is refused rather than cut.
TEST(SettingsChecks, LoginGivenAsText) {
    // The login with bytes outside ASCII is written as two literals because a hex escape takes in
    // every following hex digit. Written as one literal, \xb6b would be read as a single escape.
    const struct {
        std::string login;
        std::string password;
        const char* field;
    } cases[] = {
        {"bob", "secret_1", ""},
        {std::string(32, 'a'), std::string(32, 'b'), ""},
        {std::string(33, 'a'), "secret_1", "CFG_WEB/LOGIN"},
        {"bob", std::string(33, 'b'), "CFG_WEB/PASSWORD"},
        {"", "secret_1", "CFG_WEB/LOGIN"},
        {"b\xc3\xb6"
         "b",
         "secret_1", "CFG_WEB/LOGIN"},
        {"bob", "new\nline", "CFG_WEB/PASSWORD"},
    };
    for (const auto& c : cases) {
        // Only the English run is used, and only the field is compared; an empty string stands for
        // no fault.
        const FaultResult fault = HttpLoginFault(c.login, c.password, UiLanguage::English);
        EXPECT_EQ(fault ? fault->field : "", c.field) << c.login << " " << c.password;
    }
    // With both empty, the login is refused and carries the Japanese login rule; an empty password
    // on its own would pass.
    const FaultResult japanese = HttpLoginFault("", "", UiLanguage::Japanese);
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->message, kLoginRuleJa);
}

TEST(SettingsChecks, PagesAreCheckedInTheOrderOfTheDialogTree) {
    const PageCase cases[] = {
        {"connection first",
         [](RecorderSettings& s) {
             // Port 70000 and a NaN AI zero are both wrong. Switching to LAN, however, exposes the
             // default row 0 address, which the connection page refuses first.
             s.CFG_WEB.PORT = 70000;
             s.CFG_AI[0].ZERO = kNaN;
             s.CFG_TYPE.COMM = CommType::Lan;
         },
         "CFG_LAN/TARGET0/IPADR", "IPアドレス", "IP Address"},
        {"AI before DI",
         [](RecorderSettings& s) {
             s.ALARM.DI[0][0].DELAY = 1000;
             // AI channel 15, the last one touched in these tables, still comes before DI channel
             // 0.
             s.CFG_AI[15].ZERO = kNaN;
         },
         "CFG_AI/AI15/SCALE/ZERO", "範囲外：スケール 0%", "Setting error: Scaling 0%"},
        {"DI before OI",
         [](RecorderSettings& s) {
             s.ALARM.DI[1][0].DELAY = 1000;
             s.CFG_OI[0].TYPE = OiType::Anasum;
         },
         "CFG_DI/DI1/ALARM/ZONE0/DELAY", "範囲外：OFF ディレイ", "Setting error: OFF Delay time"},
        {"OI before trend",
         [](RecorderSettings& s) {
             s.CFG_OI[0].TYPE = OiType::Anasum;
             // The Anasum X1 fault wins over a pre-trigger count of 6000, above the 5000 allowed.
             s.CFG_REC.PRE = 6000;
         },
         "CFG_OI/OI0/PARAM_X1/CH_TYPE", "X1", "X1"},
        {"trend basic before pens",
         [](RecorderSettings& s) {
             s.CFG_PEN[0].LOWER = 200;
             // A post count of 0 on the basic trend page is reported before pen 0's lower of 200,
             // which lies above the default upper.
             s.CFG_REC.PST = 0;
         },
         "CFG_REC/TRIG/PST", "範囲外：トリガ後サンプル数", "Setting error: Post trigger"},
        {"pens before report",
         [](RecorderSettings& s) {
             // Pen 15's fault wins over report channel 0's NaN upper.
             s.CFG_PEN[15].LOWER = 200;
             s.CFG_REP.CH[0].BAND_MODE = OnOff::Enable;
             s.CFG_REP.CH[0].UPPER = kNaN;
         },
         "CFG_PEN/PEN15/RANGE/LOWER", "範囲外：下限", "Setting error: Lower limit"},
        {"report before HTTP",
         [](RecorderSettings& s) {
             // Report channel 15 still comes before the HTTP port of 70000.
             s.CFG_WEB.PORT = 70000;
             s.CFG_REP.CH[15].BAND_MODE = OnOff::Enable;
             s.CFG_REP.CH[15].LOWER = kNaN;
         },
         "CFG_REP/CH15/BAND/LOWER", "範囲外：下限", "Setting error: Lower"},
    };
    for (const PageCase& c : cases)
        ExpectCase(c);
}

}  // namespace
}  // namespace vantrel
