/*
 * Builds the default settings record. SetDefaults zero-fills the whole record, then writes each
 * section's defaults through small helpers for channel names, analog and operation channels, alarm
 * zones, DI and DO states, recording, pens and report channels. Anything not written stays zero:
 * text fields are empty, enumerations take their first value, and the check values stay zero until
 * ComputeCheckValues runs. ApplyMachineFixup is called separately and rewrites the connection type
 * from the unit model.
 */
#include <cstdio>
#include <cstring>

#include "config/built_in_login.h"
#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "config/settings_text.h"

namespace vantrel {
namespace {

constexpr uint32_t kStateOffColor = 0x808080;
constexpr uint32_t kStateOnColor = 0x00FF00;

struct ZoneDefault {
    double lower;
    double upper;
    uint32_t color;
};
// One row per alarm zone, lowest first; the last zone's upper bound is left at 0.0.
constexpr ZoneDefault kZoneDefaults[kZoneCount] = {
    {0.0, 20.0, 0x0000FF},  {20.0, 40.0, 0x00FFFF}, {40.0, 60.0, 0x00FF00},
    {60.0, 80.0, 0xFFA500}, {80.0, 0.0, 0xFF0000},
};
constexpr uint32_t kPenColors[] = {0xFF0000, 0x0000FF, 0x00FF00, 0x00FFFF};

// NAME "<prefix><n>" with the 1-based channel number; COMMENT the same.
template <typename Channel>
void SetChannelName(Channel& channel, const char* prefix, int index) {
    // Sixteen bytes hold the prefixes used here with any channel number of the fixed counts, e.g.
    // "AI16".
    char name[16];
    std::snprintf(name, sizeof name, "%s%d", prefix, index + 1);
    SetText(channel.NAME, name);
    SetText(channel.COMMENT, name);
}

// Only levels and colors are set. DELAY, DO, RESET_OI, TRIG and the messages stay zero, and NUM
// stays 0 from the zero fill, so alarms start switched off.
void SetAlarmDefaults(AlarmSettings& alarm) {
    for (int z = 0; z < kZoneCount; ++z) {
        alarm.ZONE[z].L = kZoneDefaults[z].lower;
        alarm.ZONE[z].U = kZoneDefaults[z].upper;
        alarm.ZONE[z].COLOR = kZoneDefaults[z].color;
    }
}

template <typename StateZone>
void SetStateDefaults(StateZone (&states)[kStateCount]) {
    // Index 0 is the OFF state and index 1 the ON state of a DI or DO channel.
    SetText(states[0].DISP, "OFF");
    states[0].COLOR = kStateOffColor;
    SetText(states[1].DISP, "ON");
    states[1].COLOR = kStateOnColor;
}

void SetAiDefaults(AiSettings& ai, int index) {
    SetChannelName(ai, "AI", index);
    ai.TYPE = AiType::Percent;
    ai.ZERO = 0.0;
    ai.SPAN = 100.0;
    ai.GAIN = 0.1;
    ai.PLACE = 2;
    SetText(ai.UNIT, "%");
    ai.MODE = OnOff::Disable;
    ai.PRE_UPPER = 10.0;
    ai.PRE_LOWER = -10.0;
    ai.PST_UPPER = 5.0;
    ai.PST_LOWER = 1.0;
}

void SetOiDefaults(OiSettings& oi, int index) {
    SetChannelName(oi, "OI", index);
    oi.PLACE = 2;
    SetText(oi.UNIT, "%");
    // The operand arrays stay zero-filled, so every operand starts as Const with CH_NO 0 and CONST
    // 0.
    oi.TYPE = OiType::None;
}

void SetRecDefaults(RecSettings& rec) {
    rec.ASTART = AutoStart::Stop;
    rec.SPEED = RecordSpeed::Ms100;
    rec.MODE = DivisionMode::Samples;
    rec.SAMPLES = 2000;
    rec.TRANS = FileSpan::Min10;
    rec.TRIG_MODE = TriggerMode::Level;
    rec.PRE = schema::kTriggerSamplesDefault;
    rec.PST = schema::kTriggerSamplesDefault;
}

// CH_NO is the zero-based loop index, so report channel 0 points at CH_NO 0. FIXCHAR stays empty.
void SetReportChannelDefaults(ReportChannelSettings& channel, int index) {
    channel.CH_TYPE = ReportSource::Ai;
    channel.CH_NO = static_cast<uint16_t>(index);
    channel.CH_MODE_D = DailyMode::Latest;
    channel.CH_MODE_MY = PeriodMode::Sum;
    channel.BAND_MODE = OnOff::Disable;
    channel.UPPER = 100.0;
    channel.LOWER = 0.0;
    channel.ERROR_MODE = ErrorMode::PrevValue;
    channel.FIXVALUE = 100.0;
}

}  // namespace

void SetDefaults(RecorderSettings& settings) {
    // Zeroing first gives every padding byte and every unset field a known value. The record is
    // trivially copyable, so memset may be used on it.
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);

    settings.CFG_TYPE.COMM = CommType::Usb;
    settings.CFG_COM.COM_PORT = 1;
    settings.CFG_COM.MACHINE = 0;
    settings.CFG_LAN.COUNT = 1;
    for (auto& target : settings.CFG_LAN.TARGET) {
        target.PORT = schema::kTcpPortDefault;
        target.TIMEOUT = schema::kTimeoutDefault;
    }
    settings.CFG_WEB.PORT = schema::kWebPortDefault;
    SetText(settings.CFG_WEB.LOGIN, kBuiltInWebLogin);
    SetText(settings.CFG_WEB.PASSWORD, kBuiltInWebPassword);

    for (int i = 0; i < kAiCount; ++i)
        SetAiDefaults(settings.CFG_AI[i], i);
    for (int i = 0; i < kDiCount; ++i)
        SetChannelName(settings.CFG_DI[i], "DI", i);
    for (int i = 0; i < kOiCount; ++i)
        SetOiDefaults(settings.CFG_OI[i], i);
    for (int i = 0; i < kDoCount; ++i)
        SetChannelName(settings.CFG_DO[i], "DO", i);

    for (auto& alarm : settings.ALARM.AI)
        SetAlarmDefaults(alarm);
    for (auto& states : settings.ALARM.DI)
        SetStateDefaults(states);
    for (auto& alarm : settings.ALARM.OI)
        SetAlarmDefaults(alarm);
    for (auto& states : settings.ALARM.DO)
        SetStateDefaults(states);

    SetRecDefaults(settings.CFG_REC);
    for (int i = 0; i < kPenCount; ++i) {
        auto& pen = settings.CFG_PEN[i];
        pen.CH_TYPE = PenSource::Ai;
        pen.CH_NO = static_cast<uint16_t>(i);
        // Pen colors cycle through the four entries, e.g. pen index 5 gets 0x0000FF.
        pen.COLOR = kPenColors[i % std::size(kPenColors)];
        pen.UPPER = 100.0;
        pen.LOWER = 0.0;
    }
    for (int i = 0; i < kReportChannelCount; ++i)
        SetReportChannelDefaults(settings.CFG_REP.CH[i], i);
}

std::unique_ptr<RecorderSettings> MakeDefaultSettings() {
    // make_unique already value-initializes the record; SetDefaults then rewrites all of it.
    auto settings = std::make_unique<RecorderSettings>();
    SetDefaults(*settings);
    return settings;
}

// With MACHINE 0, a USB or demo connection becomes Demo with MACHINE 1. The defaults themselves
// (USB, MACHINE 0) turn into Demo when passed through here.
void ApplyMachineFixup(RecorderSettings& settings) {
    // The USB unit model does not matter to a LAN connection, so it never turns one into the demo.
    if (settings.CFG_COM.MACHINE == 0 && settings.CFG_TYPE.COMM != CommType::Lan) {
        settings.CFG_TYPE.COMM = CommType::Demo;
        settings.CFG_COM.MACHINE = 1;
    }
}

}  // namespace vantrel
