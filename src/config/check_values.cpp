#include "config/check_values.h"

#include "config/crc32.h"

namespace vantrel {
namespace {

// Byte images of the sections: every covered field in declaration order, little-endian.

void Feed(CCrc32& crc, const TargetSettings& target, bool withTimeout) {
    crc.Text(target.IPADR);
    crc.U16(target.PORT);
    crc.U16(withTimeout ? target.TIMEOUT : 0);
    crc.U16(target.MACHINE);
}

void Feed(CCrc32& crc, const AiSettings& ai) {
    crc.Text(ai.NAME);
    crc.Text(ai.COMMENT);
    crc.Enum(ai.TYPE);
    crc.F64(ai.ZERO);
    crc.F64(ai.SPAN);
    crc.F64(ai.GAIN);
    crc.I16(ai.PLACE);
    crc.Text(ai.UNIT);
    crc.Enum(ai.MODE);
    crc.F64(ai.PRE_UPPER);
    crc.F64(ai.PRE_LOWER);
    crc.F64(ai.PST_UPPER);
    crc.F64(ai.PST_LOWER);
}

// DiSettings and DoSettings have the same fields.
template <typename Channel>
void FeedState(CCrc32& crc, const Channel& channel) {
    crc.Text(channel.NAME);
    crc.Text(channel.COMMENT);
    crc.Enum(channel.INVERT);
}

void Feed(CCrc32& crc, const OiOperand& operand) {
    crc.Enum(operand.CH_TYPE);
    crc.U16(operand.CH_NO);
    crc.F64(operand.CONST);
}

void Feed(CCrc32& crc, const OiSettings& oi) {
    crc.Text(oi.NAME);
    crc.Text(oi.COMMENT);
    crc.I16(oi.PLACE);
    crc.Text(oi.UNIT);
    crc.Enum(oi.TYPE);
    for (const auto& operand : oi.PARAM_X)
        Feed(crc, operand);
    for (const auto& operand : oi.PARAM_K)
        Feed(crc, operand);
    for (const auto& operand : oi.PARAM_A)
        Feed(crc, operand);
}

void Feed(CCrc32& crc, const AlarmSettings& alarm) {
    crc.I16(alarm.NUM);
    for (const auto& zone : alarm.ZONE) {
        crc.Text(zone.NAME);
        crc.F64(zone.U);
        crc.F64(zone.L);
        crc.U32(zone.DELAY);
        crc.U32(zone.COLOR);
        crc.U32(zone.DO);
        crc.U32(zone.RESET_OI);
        crc.Enum(zone.TRIG);
        crc.Text(zone.UPPER);
        crc.Text(zone.LOWER);
    }
}

void Feed(CCrc32& crc, const DiZoneSettings& zone) {
    crc.Text(zone.DISP);
    crc.U32(zone.DELAY);
    crc.U32(zone.RESET_OI);
    crc.U32(zone.COLOR);
    crc.Enum(zone.TRIG);
    crc.Text(zone.MESSAGE);
}

void Feed(CCrc32& crc, const DoZoneSettings& zone) {
    crc.Text(zone.DISP);
    crc.U32(zone.COLOR);
}

void Feed(CCrc32& crc, const RecSettings& rec) {
    crc.Enum(rec.ASTART);
    crc.Enum(rec.SPEED);
    crc.Enum(rec.MODE);
    crc.U32(rec.SAMPLES);
    crc.Enum(rec.TRANS);
    crc.U32(rec.HOUR);
    crc.U32(rec.WEEK);
    crc.Enum(rec.TRIG_MODE);
    crc.U32(rec.PRE);
    crc.U32(rec.PST);
}

void Feed(CCrc32& crc, const PenSettings& pen) {
    crc.Enum(pen.CH_TYPE);
    crc.U16(pen.CH_NO);
    crc.U32(pen.COLOR);
    crc.F64(pen.UPPER);
    crc.F64(pen.LOWER);
}

void Feed(CCrc32& crc, const ReportSettings& rep) {
    for (const auto* page : {&rep.COM.YEAR, &rep.COM.MON, &rep.COM.DAY}) {
        crc.Text(page->TITLE);
        crc.U16(page->OFFSET);
    }
    for (const auto& channel : rep.CH) {
        crc.Enum(channel.CH_TYPE);
        crc.U16(channel.CH_NO);
        crc.Enum(channel.CH_MODE_D);
        crc.Enum(channel.CH_MODE_MY);
        crc.Enum(channel.BAND_MODE);
        crc.F64(channel.UPPER);
        crc.F64(channel.LOWER);
        crc.Enum(channel.ERROR_MODE);
        crc.F64(channel.FIXVALUE);
        crc.Text(channel.FIXCHAR);
    }
}

template <typename T>
uint32_t CrcOf(const T& value) {
    CCrc32 crc;
    Feed(crc, value);
    return crc.Value();
}

template <typename T, size_t N, typename F>
uint32_t CrcOfAll(const T (&values)[N], F feed) {
    CCrc32 crc;
    for (const auto& value : values)
        feed(crc, value);
    return crc.Value();
}

template <size_t N>
uint32_t CrcOfText(const char (&text)[N]) {
    CCrc32 crc;
    crc.Text(text);
    return crc.Value();
}

// Channel numbers come from the file reader (0..15) or the dialogs; one outside the table
// contributes zero instead of reading past it.
template <size_t N>
uint32_t ChannelValue(const uint32_t (&values)[N], uint16_t channel) {
    return channel < N ? values[channel] : 0u;
}

uint32_t CrcOfWords(const std::vector<uint32_t>& words) {
    CCrc32 crc;
    for (uint32_t word : words)
        crc.U32(word);
    return crc.Value();
}

}  // namespace

std::vector<uint32_t> TrendCheckWords(const RecorderSettings& s) {
    const CheckValues& c = s.check;
    std::vector<uint32_t> words{c.checkComm, c.checkCom, c.checkLan, c.checkRec, c.checkPen};
    for (const auto& pen : s.CFG_PEN) {
        switch (pen.CH_TYPE) {
            case PenSource::Ai:
                words.push_back(ChannelValue(c.checkAiChannel, pen.CH_NO));
                break;
            case PenSource::Oi:
                words.push_back(ChannelValue(c.checkOiChannel, pen.CH_NO));
                break;
            case PenSource::Di:
                words.push_back(ChannelValue(c.checkDiChannel, pen.CH_NO));
                if (pen.CH_NO < kDiCount) {
                    words.push_back(CrcOfText(s.ALARM.DI[pen.CH_NO][0].DISP));
                    words.push_back(CrcOfText(s.ALARM.DI[pen.CH_NO][1].DISP));
                }
                break;
            case PenSource::Do:
                words.push_back(ChannelValue(c.checkDoChannel, pen.CH_NO));
                if (pen.CH_NO < kDoCount) {
                    words.push_back(CrcOfText(s.ALARM.DO[pen.CH_NO][0].DISP));
                    words.push_back(CrcOfText(s.ALARM.DO[pen.CH_NO][1].DISP));
                }
                break;
            default:
                words.push_back(0);
                break;
        }
    }
    return words;
}

std::vector<uint32_t> ReportCheckWords(const RecorderSettings& s) {
    const CheckValues& c = s.check;
    std::vector<uint32_t> words{c.checkComm, c.checkCom, c.checkLan, c.checkRep};
    for (const auto& channel : s.CFG_REP.CH) {
        switch (channel.CH_TYPE) {
            case ReportSource::Ai:
                words.push_back(ChannelValue(c.checkAiChannel, channel.CH_NO));
                break;
            case ReportSource::Oi:
                words.push_back(ChannelValue(c.checkOiChannel, channel.CH_NO));
                break;
            default:
                words.push_back(0);
                break;
        }
    }
    return words;
}

void ComputeCheckValues(RecorderSettings& s) {
    CheckValues& c = s.check;
    {
        CCrc32 crc;
        crc.Enum(s.CFG_TYPE.COMM);
        c.checkComm = crc.Value();
    }
    {
        CCrc32 crc;
        crc.U16(s.CFG_COM.COM_PORT);
        crc.U16(s.CFG_COM.MACHINE);
        c.checkCom = crc.Value();
    }
    {
        CCrc32 crc;
        crc.U16(s.CFG_LAN.COUNT);
        for (const auto& target : s.CFG_LAN.TARGET)
            Feed(crc, target, false);
        c.checkLan = crc.Value();
    }
    {
        CCrc32 crc;
        crc.U32(s.CFG_WEB.PORT);
        crc.Text(s.CFG_WEB.LOGIN);
        crc.Text(s.CFG_WEB.PASSWORD);
        c.checkWeb = crc.Value();
    }
    const auto feed = [](CCrc32& crc, const auto& value) { Feed(crc, value); };
    const auto feedState = [](CCrc32& crc, const auto& value) { FeedState(crc, value); };
    c.checkAi = CrcOfAll(s.CFG_AI, feed);
    c.checkDi = CrcOfAll(s.CFG_DI, feedState);
    c.checkOi = CrcOfAll(s.CFG_OI, feed);
    c.checkDo = CrcOfAll(s.CFG_DO, feedState);
    {
        CCrc32 crc;
        for (const auto& alarm : s.ALARM.AI)
            Feed(crc, alarm);
        for (const auto& states : s.ALARM.DI) {
            for (const auto& zone : states)
                Feed(crc, zone);
        }
        for (const auto& alarm : s.ALARM.OI)
            Feed(crc, alarm);
        for (const auto& states : s.ALARM.DO) {
            for (const auto& zone : states)
                Feed(crc, zone);
        }
        c.checkAlarm = crc.Value();
    }
    c.checkRec = CrcOf(s.CFG_REC);
    c.checkPen = CrcOfAll(s.CFG_PEN, feed);
    c.checkRep = CrcOf(s.CFG_REP);
    for (int i = 0; i < kAiCount; ++i)
        c.checkAiChannel[i] = CrcOf(s.CFG_AI[i]);
    for (int i = 0; i < kDiCount; ++i) {
        CCrc32 crc;
        FeedState(crc, s.CFG_DI[i]);
        c.checkDiChannel[i] = crc.Value();
    }
    for (int i = 0; i < kOiCount; ++i)
        c.checkOiChannel[i] = CrcOf(s.CFG_OI[i]);
    for (int i = 0; i < kDoCount; ++i) {
        CCrc32 crc;
        FeedState(crc, s.CFG_DO[i]);
        c.checkDoChannel[i] = crc.Value();
    }
    c.checkAcquisition = CrcOfWords({c.checkComm, c.checkCom, c.checkLan, c.checkAi, c.checkDi,
                                     c.checkOi, c.checkDo, c.checkAlarm});
    c.checkTrend = CrcOfWords(TrendCheckWords(s));
    c.checkReport = CrcOfWords(ReportCheckWords(s));
}

}  // namespace vantrel
