#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "config/recorder_settings.h"

namespace vantrel {

// The element tree of config.xml over the settings record, walked by the writer, the reader and
// the check values. `R` is RecorderSettings or const RecorderSettings. A visitor provides:
//   bool Enter(name, CheckFeed)       container; false skips its children (Leave not called)
//   void Leave()
//   template <F> void Each(base, count, F body)   entries base0..base<count-1>, body(index)
//   U16(name, field, Range, CheckImage), I16/U32(name, field, Range), F64(name, field),
//   Enum(name, field), Text(name, field)
// The ranges are what the reader accepts. Visitors that do not compute check values take the
// CheckFeed and CheckImage arguments with a default and ignore them. A check value's byte image
// takes its fields in record order, whatever their order in the file.

inline constexpr std::string_view kConfigRootName = "VTR1";

struct Range {
    int64_t lower;
    int64_t upper;
};

// The single check values of CheckValues, in their order there.
enum class SectionCheck : uint8_t {
    Comm,
    Com,
    Lan,
    Web,
    Ai,
    Di,
    Oi,
    Do,
    Alarm,
    Rec,
    Pen,
    Rep,
    Inherited
};
inline constexpr int kSectionCheckCount = static_cast<int>(SectionCheck::Inherited);
// The per-channel check values (checkAiChannel ...).
enum class ChannelCheck : uint8_t { None, Ai, Di, Oi, Do };

// The check values a container's fields feed: its section's value and, for a channel table, the
// value of the channel whose entry holds the field (the index of the first list entered below
// the container). A container that names no section feeds what its parent feeds.
struct CheckFeed {
    SectionCheck section = SectionCheck::Inherited;
    ChannelCheck channel = ChannelCheck::None;
};

// How a field enters the byte images of its check values.
enum class CheckImage : uint8_t {
    Value,
    Zero,  // counted as zero: a change of it alone changes no check value
};

namespace schema {

inline constexpr Range kAny32{0, std::numeric_limits<uint32_t>::max()};
inline constexpr Range kColor{0, 0xFFFFFF};
inline constexpr Range kComPort{1, 20};
inline constexpr Range kUsbMachine{0, 3};
inline constexpr Range kLanCount{1, 4};
// The unit counts a LAN connection polls: the 16 AI channels are shared out evenly, all to one
// unit, eight to each of two or four to each of four.
inline constexpr std::array<uint16_t, 3> kLanConnectionCounts{1, 2, 4};
constexpr bool IsLanConnectionCount(uint16_t count) {
    return std::ranges::find(kLanConnectionCounts, count) != kLanConnectionCounts.end();
}
inline constexpr Range kLanMachine{0, 2};
inline constexpr Range kTcpPort{1, 0xFFFF};
inline constexpr Range kTimeout{1, 30};
inline constexpr Range kWebPort{0, 65535};
inline constexpr Range kPlace{0, 3};
inline constexpr Range kChannel{0, 15};
inline constexpr Range kZoneNum{0, kZoneCount};
inline constexpr Range kDelay{0, 999};
inline constexpr Range kSamples{1000, 50000};
inline constexpr Range kHour{0, 23};
inline constexpr Range kWeekday{0, 6};
inline constexpr Range kPreTrigger{0, 5000};
inline constexpr Range kPostTrigger{1, 5000};
inline constexpr Range kYearOffset{0, 11};
inline constexpr Range kMonthOffset{0, 27};
inline constexpr Range kDayOffset{0, 23};
// Every f64 field lies within plus or minus this.
inline constexpr double kValueLimit = 1e10;

// Defaults that the dialogs also offer as their fields' fallbacks.
inline constexpr uint16_t kTcpPortDefault = 502;
inline constexpr uint16_t kTimeoutDefault = 10;
inline constexpr uint32_t kWebPortDefault = 38080;
inline constexpr uint32_t kTriggerSamplesDefault = 1000;  // PRE and PST

template <typename V, typename Zone>
void VisitZone(V& v, Zone& zone) {
    v.Text("NAME", zone.NAME);
    v.U32("DELAY", zone.DELAY, kDelay);
    v.U32("COLOR", zone.COLOR, kColor);
    if (v.Enter("LEVEL")) {
        v.F64("L", zone.L);
        v.F64("U", zone.U);
        v.Leave();
    }
    v.U32("DO", zone.DO, kAny32);
    v.U32("RESET_OI", zone.RESET_OI, kAny32);
    v.Enum("TRIG", zone.TRIG);
    if (v.Enter("MESSAGE")) {
        v.Text("UPPER", zone.UPPER);
        v.Text("LOWER", zone.LOWER);
        v.Leave();
    }
}

template <typename V, typename Alarm>
void VisitAlarm(V& v, Alarm& alarm) {
    if (v.Enter("ALARM", {SectionCheck::Alarm})) {
        v.I16("NUM", alarm.NUM, kZoneNum);
        v.Each("ZONE", kZoneCount, [&](int z) { VisitZone(v, alarm.ZONE[z]); });
        v.Leave();
    }
}

template <typename V, typename R>
void VisitLan(V& v, R& s) {
    if (!v.Enter("CFG_LAN", {SectionCheck::Lan}))
        return;
    v.U16("COUNT", s.CFG_LAN.COUNT, kLanCount);
    v.Each("TARGET", kLanUnitCount, [&](int n) {
        auto& target = s.CFG_LAN.TARGET[n];
        v.U16("MACHINE", target.MACHINE, kLanMachine);
        v.Text("IPADR", target.IPADR);
        v.U16("PORT", target.PORT, kTcpPort);
        // The TCP link reads TIMEOUT from the published record at every wait: a change of it
        // alone must not rebuild the units.
        v.U16("TIMEOUT", target.TIMEOUT, kTimeout, CheckImage::Zero);
    });
    v.Leave();
}

template <typename V, typename R>
void VisitAi(V& v, R& s) {
    if (!v.Enter("CFG_AI", {SectionCheck::Ai, ChannelCheck::Ai}))
        return;
    v.Each("AI", kAiCount, [&](int n) {
        auto& ai = s.CFG_AI[n];
        v.Text("NAME", ai.NAME);
        v.Text("COMMENT", ai.COMMENT);
        v.Enum("TYPE", ai.TYPE);
        if (v.Enter("SCALE")) {
            v.F64("ZERO", ai.ZERO);
            v.F64("SPAN", ai.SPAN);
            v.F64("GAIN", ai.GAIN);
            v.Leave();
        }
        v.I16("PLACE", ai.PLACE, kPlace);
        v.Text("UNIT", ai.UNIT);
        if (v.Enter("BAND")) {
            v.Enum("MODE", ai.MODE);
            v.F64("PRE_UPPER", ai.PRE_UPPER);
            v.F64("PRE_LOWER", ai.PRE_LOWER);
            v.F64("PST_UPPER", ai.PST_UPPER);
            v.F64("PST_LOWER", ai.PST_LOWER);
            v.Leave();
        }
        VisitAlarm(v, s.ALARM.AI[n]);
    });
    v.Leave();
}

template <typename V, typename R>
void VisitDi(V& v, R& s) {
    if (!v.Enter("CFG_DI", {SectionCheck::Di, ChannelCheck::Di}))
        return;
    v.Each("DI", kDiCount, [&](int n) {
        v.Text("NAME", s.CFG_DI[n].NAME);
        v.Text("COMMENT", s.CFG_DI[n].COMMENT);
        v.Enum("INVERT", s.CFG_DI[n].INVERT);
        if (v.Enter("ALARM", {SectionCheck::Alarm})) {
            v.Each("ZONE", kStateCount, [&](int z) {
                auto& zone = s.ALARM.DI[n][z];
                v.Text("DISP", zone.DISP);
                v.U32("DELAY", zone.DELAY, kDelay);
                v.U32("COLOR", zone.COLOR, kColor);
                v.U32("RESET_OI", zone.RESET_OI, kAny32);
                v.Enum("TRIG", zone.TRIG);
                v.Text("MESSAGE", zone.MESSAGE);
            });
            v.Leave();
        }
    });
    v.Leave();
}

template <typename V, typename Operand>
void VisitOperands(V& v, std::string_view base, Operand (&operands)[kOperandCount]) {
    v.Each(base, kOperandCount, [&](int j) {
        v.Enum("CH_TYPE", operands[j].CH_TYPE);
        v.U16("CH_NO", operands[j].CH_NO, kChannel);
        v.F64("CONST", operands[j].CONST);
    });
}

template <typename V, typename R>
void VisitOi(V& v, R& s) {
    if (!v.Enter("CFG_OI", {SectionCheck::Oi, ChannelCheck::Oi}))
        return;
    v.Each("OI", kOiCount, [&](int n) {
        auto& oi = s.CFG_OI[n];
        v.Text("NAME", oi.NAME);
        v.Text("COMMENT", oi.COMMENT);
        v.I16("PLACE", oi.PLACE, kPlace);
        v.Text("UNIT", oi.UNIT);
        v.Enum("TYPE", oi.TYPE);
        VisitOperands(v, "PARAM_X", oi.PARAM_X);
        VisitOperands(v, "PARAM_K", oi.PARAM_K);
        VisitOperands(v, "PARAM_A", oi.PARAM_A);
        VisitAlarm(v, s.ALARM.OI[n]);
    });
    v.Leave();
}

template <typename V, typename R>
void VisitDo(V& v, R& s) {
    if (!v.Enter("CFG_DO", {SectionCheck::Do, ChannelCheck::Do}))
        return;
    v.Each("DO", kDoCount, [&](int n) {
        v.Text("NAME", s.CFG_DO[n].NAME);
        v.Text("COMMENT", s.CFG_DO[n].COMMENT);
        v.Enum("INVERT", s.CFG_DO[n].INVERT);
        if (v.Enter("ALARM", {SectionCheck::Alarm})) {
            v.Each("ZONE", kStateCount, [&](int z) {
                v.Text("DISP", s.ALARM.DO[n][z].DISP);
                v.U32("COLOR", s.ALARM.DO[n][z].COLOR, kColor);
            });
            v.Leave();
        }
    });
    v.Leave();
}

template <typename V, typename R>
void VisitRec(V& v, R& s) {
    if (!v.Enter("CFG_REC", {SectionCheck::Rec}))
        return;
    auto& rec = s.CFG_REC;
    v.Enum("ASTART", rec.ASTART);
    v.Enum("SPEED", rec.SPEED);
    if (v.Enter("NORMAL")) {
        v.Enum("MODE", rec.MODE);
        v.U32("SAMPLES", rec.SAMPLES, kSamples);
        v.Enum("TRANS", rec.TRANS);
        v.U32("HOUR", rec.HOUR, kHour);
        v.U32("WEEK", rec.WEEK, kWeekday);
        v.Leave();
    }
    if (v.Enter("TRIG")) {
        v.Enum("MODE", rec.TRIG_MODE);
        v.U32("PRE", rec.PRE, kPreTrigger);
        v.U32("PST", rec.PST, kPostTrigger);
        v.Leave();
    }
    v.Leave();
}

template <typename V, typename R>
void VisitPen(V& v, R& s) {
    if (!v.Enter("CFG_PEN", {SectionCheck::Pen}))
        return;
    v.Each("PEN", kPenCount, [&](int n) {
        auto& pen = s.CFG_PEN[n];
        v.Enum("CH_TYPE", pen.CH_TYPE);
        v.U16("CH_NO", pen.CH_NO, kChannel);
        v.U32("COLOR", pen.COLOR, kColor);
        if (v.Enter("RANGE")) {
            v.F64("UPPER", pen.UPPER);
            v.F64("LOWER", pen.LOWER);
            v.Leave();
        }
    });
    v.Leave();
}

template <typename V, typename Page>
void VisitPage(V& v, std::string_view name, Page& page, Range offset) {
    if (v.Enter(name)) {
        v.Text("TITLE", page.TITLE);
        v.U16("OFFSET", page.OFFSET, offset);
        v.Leave();
    }
}

template <typename V, typename R>
void VisitRep(V& v, R& s) {
    if (!v.Enter("CFG_REP", {SectionCheck::Rep}))
        return;
    if (v.Enter("COM")) {
        VisitPage(v, "YEAR", s.CFG_REP.COM.YEAR, kYearOffset);
        VisitPage(v, "MON", s.CFG_REP.COM.MON, kMonthOffset);
        VisitPage(v, "DAY", s.CFG_REP.COM.DAY, kDayOffset);
        v.Leave();
    }
    v.Each("CH", kReportChannelCount, [&](int n) {
        auto& ch = s.CFG_REP.CH[n];
        v.Enum("CH_TYPE", ch.CH_TYPE);
        v.U16("CH_NO", ch.CH_NO, kChannel);
        v.Enum("CH_MODE_D", ch.CH_MODE_D);
        v.Enum("CH_MODE_MY", ch.CH_MODE_MY);
        if (v.Enter("BAND")) {
            v.Enum("MODE", ch.BAND_MODE);
            v.F64("UPPER", ch.UPPER);
            v.F64("LOWER", ch.LOWER);
            v.Leave();
        }
        if (v.Enter("ERROR")) {
            v.Enum("MODE", ch.ERROR_MODE);
            v.F64("FIXVALUE", ch.FIXVALUE);
            v.Text("FIXCHAR", ch.FIXCHAR);
            v.Leave();
        }
    });
    v.Leave();
}

}  // namespace schema

// Walks the whole tree from the root element.
template <typename V, typename R>
void VisitConfigTree(V& v, R& s) {
    if (!v.Enter(kConfigRootName))
        return;
    if (v.Enter("CFG_TYPE", {SectionCheck::Comm})) {
        v.Enum("COMM", s.CFG_TYPE.COMM);
        v.Leave();
    }
    if (v.Enter("CFG_COM", {SectionCheck::Com})) {
        v.U16("COM_PORT", s.CFG_COM.COM_PORT, schema::kComPort);
        v.U16("MACHINE", s.CFG_COM.MACHINE, schema::kUsbMachine);
        v.Leave();
    }
    schema::VisitLan(v, s);
    if (v.Enter("CFG_WEB", {SectionCheck::Web})) {
        v.U32("PORT", s.CFG_WEB.PORT, schema::kWebPort);
        v.Text("LOGIN", s.CFG_WEB.LOGIN);
        v.Text("PASSWORD", s.CFG_WEB.PASSWORD);
        v.Leave();
    }
    schema::VisitAi(v, s);
    schema::VisitDi(v, s);
    schema::VisitOi(v, s);
    schema::VisitDo(v, s);
    schema::VisitRec(v, s);
    schema::VisitPen(v, s);
    schema::VisitRep(v, s);
    v.Leave();
}

}  // namespace vantrel
