/*
 * Tests the recorder settings: the default values and the first-start machine fixup, the mapping
 * between enum values and their names, the check words derived from the settings, the validation
 * rules and the fixed-size text helpers. Most tests start from Defaults(), which already holds
 * baseline check words in `check`. They then edit fields and call ComputeCheckValues again,
 * directly or through Recomputed, before comparing words. The `check` member is a stored result,
 * so a comparison made without recomputing would only see the old words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/check_values.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

// Fills `check` before returning, so a test can copy `s->check` as its baseline before it edits
// anything.
std::unique_ptr<RecorderSettings> Defaults() {
    auto settings = MakeDefaultSettings();
    ComputeCheckValues(*settings);
    return settings;
}

// Returns a copy of the new words, so a test can keep one result while it goes on editing the same
// settings.
CheckValues Recomputed(RecorderSettings& settings) {
    ComputeCheckValues(settings);
    return settings.check;
}

// The defaults start as Usb with MACHINE 0, and ApplyMachineFixup turns exactly that pair into
// Demo with machine 1.
TEST(SettingsDefaults, FirstStartRunsTheDemoUnitWithDocumentedValues) {
    auto s = Defaults();
    EXPECT_EQ(s->CFG_TYPE.COMM, CommType::Usb);
    EXPECT_EQ(s->CFG_COM.MACHINE, 0);
    ApplyMachineFixup(*s);
    EXPECT_EQ(s->CFG_TYPE.COMM, CommType::Demo);
    EXPECT_EQ(s->CFG_COM.MACHINE, 1);
    EXPECT_EQ(s->CFG_WEB.PORT, 38080u);
    EXPECT_STREQ(s->CFG_WEB.LOGIN, "admin");
    EXPECT_STREQ(s->CFG_WEB.PASSWORD, "tulvo");
    for (int i = 0; i < kPenCount; ++i) {
        EXPECT_EQ(s->CFG_PEN[i].CH_TYPE, PenSource::Ai);
        EXPECT_EQ(s->CFG_PEN[i].CH_NO, i);
    }
    EXPECT_EQ(s->CFG_PEN[5].COLOR, 0x0000FFu);
    EXPECT_STREQ(s->CFG_AI[15].NAME, "AI16");
    EXPECT_STREQ(s->CFG_AI[15].COMMENT, "AI16");
    EXPECT_STREQ(s->CFG_DO[1].NAME, "DO2");
    EXPECT_EQ(s->CFG_AI[3].SPAN, 100.0);
    EXPECT_EQ(s->CFG_AI[3].PRE_LOWER, -10.0);
    EXPECT_EQ(s->ALARM.OI[7].ZONE[3].COLOR, 0xFFA500u);
    EXPECT_EQ(s->ALARM.OI[7].ZONE[4].L, 80.0);
    EXPECT_STREQ(s->ALARM.DI[1][0].DISP, "OFF");
    EXPECT_EQ(s->ALARM.DO[0][1].COLOR, 0x00FF00u);
    EXPECT_EQ(s->CFG_LAN.TARGET[3].PORT, 502);
    EXPECT_EQ(s->CFG_REC.SAMPLES, 2000u);
    EXPECT_EQ(s->CFG_REP.CH[9].CH_NO, 9);
}

TEST(SettingsDefaults, MachineFixupOnlyReplacesAMissingUsbModel) {
    struct Case {
        CommType comm;
        uint16_t machine;
        CommType expectComm;
        uint16_t expectMachine;
    };
    // The fixup rewrites only Usb with machine 0; Usb with a model set, Demo, and Lan with machine
    // 0 are left as they are.
    const Case cases[] = {
        {CommType::Usb, 0, CommType::Demo, 1},
        {CommType::Usb, 2, CommType::Usb, 2},
        {CommType::Demo, 3, CommType::Demo, 3},
        {CommType::Lan, 0, CommType::Lan, 0},
    };
    for (const auto& c : cases) {
        auto s = Defaults();
        s->CFG_TYPE.COMM = c.comm;
        s->CFG_COM.MACHINE = c.machine;
        ApplyMachineFixup(*s);
        EXPECT_EQ(s->CFG_TYPE.COMM, c.expectComm);
        EXPECT_EQ(s->CFG_COM.MACHINE, c.expectMachine);
    }
}

TEST(SettingsDefaults, SetDefaultsClearsEveryEarlierValue) {
    auto s = Defaults();
    const auto reference = Defaults();
    // Filling every byte with 0x5A leaves no earlier default in place, so matching check words
    // prove SetDefaults writes every field; FIXCHAR is checked on its own because a text field
    // left at the fill would have no terminator.
    std::memset(static_cast<void*>(s.get()), 0x5A, sizeof *s);
    SetDefaults(*s);
    ComputeCheckValues(*s);
    EXPECT_STREQ(s->CFG_REP.CH[0].FIXCHAR, "");
    EXPECT_EQ(std::memcmp(&s->check, &reference->check, sizeof s->check), 0);
}

TEST(SettingsEnums, NamesRoundTripAndLookupIsExact) {
    // EnumName returns "" for a value outside the enum, such as 7 for CommType; EnumFromName
    // matches case-sensitively ("usb" fails) and leaves its output untouched when it fails.
    EXPECT_EQ(EnumName(RecordSpeed::Hour1), "1h");
    EXPECT_EQ(EnumName(FileSpan::Month1), "1mon");
    EXPECT_EQ(EnumName(OiType::Time), "Time");
    EXPECT_EQ(EnumNames<OiType>().size(), 18u);
    EXPECT_EQ(EnumName(static_cast<CommType>(7)), "");
    PenSource pen = PenSource::Ai;
    EXPECT_TRUE(EnumFromName("Do", pen));
    EXPECT_EQ(pen, PenSource::Do);
    CommType comm = CommType::Lan;
    EXPECT_FALSE(EnumFromName("usb", comm));
    EXPECT_EQ(comm, CommType::Lan);
}

TEST(CheckValues, LanIgnoresTimeoutButNotPort) {
    auto s = Defaults();
    const CheckValues before = s->check;
    // TIMEOUT is left out of checkLan but PORT is not; because checkLan feeds checkAcquisition, a
    // port change moves both words.
    s->CFG_LAN.TARGET[2].TIMEOUT = 25;
    EXPECT_EQ(Recomputed(*s).checkLan, before.checkLan);
    EXPECT_EQ(s->check.checkAcquisition, before.checkAcquisition);
    s->CFG_LAN.TARGET[2].PORT = 503;
    EXPECT_NE(Recomputed(*s).checkLan, before.checkLan);
    EXPECT_NE(s->check.checkAcquisition, before.checkAcquisition);
}

TEST(CheckValues, AlarmChangeReachesAcquisitionButNotChannelOrTrend) {
    auto s = Defaults();
    const CheckValues before = s->check;
    // Alarm zones feed checkAlarm and checkAcquisition only; the channel, AI, trend and report
    // words must stay equal.
    s->ALARM.AI[4].ZONE[1].U = 41.0;
    const CheckValues after = Recomputed(*s);
    EXPECT_NE(after.checkAlarm, before.checkAlarm);
    EXPECT_NE(after.checkAcquisition, before.checkAcquisition);
    EXPECT_EQ(after.checkAiChannel[4], before.checkAiChannel[4]);
    EXPECT_EQ(after.checkAi, before.checkAi);
    EXPECT_EQ(after.checkTrend, before.checkTrend);
    EXPECT_EQ(after.checkReport, before.checkReport);
}

TEST(CheckValues, ChannelChangeReachesOnlyItsConsumers) {
    auto s = Defaults();
    const CheckValues before = s->check;
    // A new unit for AI16 changes only that channel's word among the AI channels, plus the trend
    // and report words, since pen 16 and report channel 16 point at AI16 in the defaults.
    SetText(s->CFG_AI[15].UNIT, "kPa");
    const CheckValues after = Recomputed(*s);
    EXPECT_NE(after.checkAiChannel[15], before.checkAiChannel[15]);
    EXPECT_EQ(after.checkAiChannel[14], before.checkAiChannel[14]);
    EXPECT_NE(after.checkTrend, before.checkTrend);  // pen 16 shows AI16
    EXPECT_NE(after.checkReport, before.checkReport);
    EXPECT_EQ(after.checkRec, before.checkRec);

    // A report channel moved away from AI16 no longer follows it.
    s->CFG_REP.CH[15].CH_TYPE = ReportSource::None;
    // Once report channel 16 is set to None, a second unit change leaves checkReport alone, so
    // report words follow only the channels they reference.
    const uint32_t reportWithoutAi16 = Recomputed(*s).checkReport;
    SetText(s->CFG_AI[15].UNIT, "MPa");
    EXPECT_EQ(Recomputed(*s).checkReport, reportWithoutAi16);
}

TEST(CheckValues, TrendWordsFollowThePenSources) {
    auto s = Defaults();
    s->CFG_PEN[3].CH_TYPE = PenSource::Di;
    s->CFG_PEN[3].CH_NO = 1;
    ComputeCheckValues(*s);
    const auto withDi = TrendCheckWords(*s);
    // Two extra words are present while a pen shows a DI: switching that pen to None lowers the
    // count by two and zeroes its per-pen word at index 5 + 3.
    EXPECT_EQ(withDi.size(), 5u + 16u + 2u);
    const uint32_t trendWithDi = s->check.checkTrend;

    // The DI's state texts are part of the trend configuration.
    SetText(s->ALARM.DI[1][1].DISP, "RUN");
    EXPECT_NE(Recomputed(*s).checkTrend, trendWithDi);

    s->CFG_PEN[3].CH_TYPE = PenSource::None;
    ComputeCheckValues(*s);
    const auto withNone = TrendCheckWords(*s);
    EXPECT_EQ(withNone.size(), withDi.size() - 2);
    EXPECT_EQ(withNone[5 + 3], 0u);
    // Twenty report words, with the first report channel's word at index 4, as the next test reads
    // it.
    EXPECT_EQ(ReportCheckWords(*s).size(), 20u);
}

TEST(CheckValues, OutOfRangeChannelNumbersContributeZero) {
    auto s = Defaults();
    // Channel number 900 is outside the channel arrays, so pen 0's word (index 5) and report
    // channel 0's word (index 4) come out as zero.
    s->CFG_PEN[0].CH_NO = 900;
    s->CFG_REP.CH[0].CH_NO = 900;
    ComputeCheckValues(*s);
    EXPECT_EQ(TrendCheckWords(*s)[5], 0u);
    EXPECT_EQ(ReportCheckWords(*s)[4], 0u);
}

TEST(CheckValues, EqualSettingsGiveEqualValuesWhateverThePadding) {
    auto a = Defaults();
    auto b = std::make_unique<RecorderSettings>();
    // b's padding keeps the 0xEE fill because only members are copied below, so equal check words
    // show the computation reads fields rather than raw bytes.
    std::memset(static_cast<void*>(b.get()), 0xEE, sizeof *b);
    // Field-wise copy: padding bytes of b keep their fill.
    b->CFG_TYPE = a->CFG_TYPE;
    b->CFG_COM = a->CFG_COM;
    b->CFG_LAN = a->CFG_LAN;
    b->CFG_WEB = a->CFG_WEB;
    std::copy(std::begin(a->CFG_AI), std::end(a->CFG_AI), std::begin(b->CFG_AI));
    std::copy(std::begin(a->CFG_DI), std::end(a->CFG_DI), std::begin(b->CFG_DI));
    std::copy(std::begin(a->CFG_OI), std::end(a->CFG_OI), std::begin(b->CFG_OI));
    std::copy(std::begin(a->CFG_DO), std::end(a->CFG_DO), std::begin(b->CFG_DO));
    b->ALARM = a->ALARM;
    b->CFG_REC = a->CFG_REC;
    std::copy(std::begin(a->CFG_PEN), std::end(a->CFG_PEN), std::begin(b->CFG_PEN));
    b->CFG_REP = a->CFG_REP;
    ComputeCheckValues(*b);
    EXPECT_EQ(std::memcmp(&a->check, &b->check, sizeof a->check), 0);
}

// One validation case: a label shown on failure, an edit applied to fresh defaults, and the result
// ValidateSettings should return.
struct ValidateCase {
    const char* name;
    void (*edit)(RecorderSettings&);
    bool valid;
};

// Time division is what brings the speed and file-span pair under the pair rule; "samples any
// pair" accepts the same 1 s / 10 min pair without it.
void SetTime(RecorderSettings& s, RecordSpeed speed, FileSpan span) {
    s.CFG_REC.MODE = DivisionMode::Time;
    s.CFG_REC.SPEED = speed;
    s.CFG_REC.TRANS = span;
}

// The band limits of AI7 are checked only while its MODE is Enable, as the last case shows.
void EnableBand(RecorderSettings& s) {
    s.CFG_AI[6].MODE = OnOff::Enable;
}

// LAN COUNT 3 is rejected only when COMM is Lan. Login and password accept letters, digits,
// underscore and the empty string, and reject spaces, hyphens and non-ASCII bytes. Post limits
// must stay inside the pre limits, in order and not too narrow: a lower limit of 4.9995 already
// fails.
const ValidateCase kValidateCases[] = {
    {"defaults", [](RecorderSettings&) {}, true},
    {"lan count 3",
     [](RecorderSettings& s) {
         s.CFG_TYPE.COMM = CommType::Lan;
         s.CFG_LAN.COUNT = 3;
     },
     false},
    {"lan count 4",
     [](RecorderSettings& s) {
         s.CFG_TYPE.COMM = CommType::Lan;
         s.CFG_LAN.COUNT = 4;
     },
     true},
    {"usb count 3", [](RecorderSettings& s) { s.CFG_LAN.COUNT = 3; }, true},
    {"time 1s 10m", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Sec1, FileSpan::Min10); },
     false},
    {"time 1s 6h", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Sec1, FileSpan::Hour6); },
     true},
    {"time 100ms 10m", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Ms100, FileSpan::Min10); },
     true},
    {"time 1h 1d", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Hour1, FileSpan::Day1); },
     false},
    {"time 1h 1mon", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Hour1, FileSpan::Month1); },
     true},
    {"time 2s 1d", [](RecorderSettings& s) { SetTime(s, RecordSpeed::Sec2, FileSpan::Day1); },
     true},
    {"samples any pair",
     [](RecorderSettings& s) {
         s.CFG_REC.SPEED = RecordSpeed::Sec1;
         s.CFG_REC.TRANS = FileSpan::Min10;
     },
     true},
    {"login space", [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, "ad min"); }, false},
    {"login hyphen", [](RecorderSettings& s) { SetText(s.CFG_WEB.LOGIN, "ad-min"); }, false},
    {"password non-ascii", [](RecorderSettings& s) { SetText(s.CFG_WEB.PASSWORD, "p\xC3\xA4ss"); },
     false},
    {"login empty underscore",
     [](RecorderSettings& s) {
         SetText(s.CFG_WEB.LOGIN, "");
         SetText(s.CFG_WEB.PASSWORD, "A_9z");
     },
     true},
    {"band defaults", EnableBand, true},
    {"band post above pre",
     [](RecorderSettings& s) {
         EnableBand(s);
         s.CFG_AI[6].PST_UPPER = 10.5;
     },
     false},
    {"band post below pre",
     [](RecorderSettings& s) {
         EnableBand(s);
         s.CFG_AI[6].PST_LOWER = -10.5;
     },
     false},
    {"band post too narrow",
     [](RecorderSettings& s) {
         EnableBand(s);
         s.CFG_AI[6].PST_LOWER = 4.9995;
     },
     false},
    {"band post reversed",
     [](RecorderSettings& s) {
         EnableBand(s);
         s.CFG_AI[6].PST_LOWER = 5.0;
         s.CFG_AI[6].PST_UPPER = 1.0;
     },
     false},
    {"band disabled ignores limits",
     [](RecorderSettings& s) {
         s.CFG_AI[6].PST_LOWER = 5.0;
         s.CFG_AI[6].PST_UPPER = 1.0;
     },
     true},
};

TEST(ValidateSettings, TableOfCases) {
    for (const auto& c : kValidateCases) {
        // Every case starts from its own fresh defaults, so no edit carries over into the next
        // case.
        auto s = Defaults();
        c.edit(*s);
        EXPECT_EQ(ValidateSettings(*s), c.valid) << c.name;
    }
}

TEST(SettingsText, CutsOnCharacterBoundariesAndZeroFills) {
    char field[6];
    // The 6-byte field takes at most five bytes of text plus a terminator, and the unused bytes
    // are zero-filled. "ab" plus a 3-byte character is five bytes, so "z" is dropped, while "abc"
    // plus that character would need six, so the whole character goes. Appending "d" then leaves
    // no room for the 2-byte ä, and a later "e" still fits.
    std::memset(field, 'x', sizeof field);
    SetText(field, "abc");
    EXPECT_EQ(std::string(field, sizeof field), std::string("abc\0\0\0", 6));
    SetText(field, "ab\xE3\x81\x82z");  // "ab" + U+3042 + "z": the 3-byte character does not fit
    EXPECT_STREQ(field, "ab\xE3\x81\x82");
    SetText(field, "abc\xE3\x81\x82");
    EXPECT_STREQ(field, "abc");
    AppendText(field, "d\xC3\xA4");
    EXPECT_STREQ(field, "abcd");
    AppendText(field, "e");
    EXPECT_STREQ(field, "abcde");
    EXPECT_EQ(TextOf(field), "abcde");
}

}  // namespace
}  // namespace vantrel
