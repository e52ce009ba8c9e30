/*
 * Looks up a channel's display data in RecorderSettings by kind and channel number, and turns a
 * RecordData sample into what a pen shows. ChannelText picks the kind's channel array and bounds
 * the number with Pick; ChannelName and ChannelComment differ only in the field they read.
 * FindStateEntry and FindZone supply the DI and DO state text and colour and the alarm zone
 * colour. ReadPen starts from the pen's colour and replaces it with the zone or state colour when
 * one is found.
 */
#include "trend/trend_channels.h"

#include "record/record_data.h"

namespace vantrel {

std::string_view KindName(int32_t kind) {
    switch (kind) {
        case kTrendKindAi:
            return "AI";
        case kTrendKindDi:
            return "DI";
        case kTrendKindOi:
            return "OI";
        case kTrendKindDo:
            return "DO";
        default:
            return "";
    }
}

namespace {

// Any channel at or beyond count, including a negative number cast to unsigned, gives nullptr.
template <typename Channel>
const Channel* Pick(const Channel* channels, int count, uint32_t channel) {
    return channel < static_cast<uint32_t>(count) ? &channels[channel] : nullptr;
}

// The returned view points into the settings, so it is valid only as long as they are; the generic
// field lambda works for all four channel types.
template <typename Field>
std::string_view ChannelText(const RecorderSettings& s, int32_t kind, uint32_t channel,
                             Field field) {
    switch (kind) {
        case kTrendKindAi:
            if (const auto* c = Pick(s.CFG_AI, kAiCount, channel)) {
                return field(*c);
            }
            break;
        case kTrendKindDi:
            if (const auto* c = Pick(s.CFG_DI, kDiCount, channel)) {
                return field(*c);
            }
            break;
        case kTrendKindOi:
            if (const auto* c = Pick(s.CFG_OI, kOiCount, channel)) {
                return field(*c);
            }
            break;
        case kTrendKindDo:
            if (const auto* c = Pick(s.CFG_DO, kDoCount, channel)) {
                return field(*c);
            }
            break;
        default:
            break;
    }
    return {};
}

}  // namespace

std::string_view ChannelName(const RecorderSettings& settings, int32_t kind, uint32_t channel) {
    return ChannelText(settings, kind, channel, [](const auto& c) { return SettingsText(c.NAME); });
}

std::string_view ChannelComment(const RecorderSettings& settings, int32_t kind, uint32_t channel) {
    return ChannelText(settings, kind, channel,
                       [](const auto& c) { return SettingsText(c.COMMENT); });
}

bool FindStateEntry(const RecorderSettings& settings, int32_t kind, uint32_t channel, int state,
                    StateEntry& entry) {
    // Any non-zero state counts as ON, so state 5 uses index 1, the same as state 1.
    const int index = state != 0 ? 1 : 0;
    if (kind == kTrendKindDi && channel < static_cast<uint32_t>(kDiCount)) {
        const DiZoneSettings& z = settings.ALARM.DI[channel][index];
        entry = {SettingsText(z.DISP), z.COLOR};
        return true;
    }
    if (kind == kTrendKindDo && channel < static_cast<uint32_t>(kDoCount)) {
        const DoZoneSettings& z = settings.ALARM.DO[channel][index];
        entry = {SettingsText(z.DISP), z.COLOR};
        return true;
    }
    return false;
}

bool FindZone(const AlarmSettings& alarm, int16_t zone, ZoneEntry& entry) {
    // NUM <= 0 means the channel has no alarm zones; a zone below 0 or at or above kZoneCount also
    // finds nothing.
    if (alarm.NUM <= 0 || zone < 0 || zone >= kZoneCount) {
        return false;
    }
    entry = {SettingsText(alarm.ZONE[zone].NAME), alarm.ZONE[zone].COLOR};
    return true;
}

namespace {

// A DI or DO pen shows the state as both values and takes the state entry's colour.
template <size_t N>
void ReadStatePen(const RecorderSettings& settings, int32_t kind, uint32_t channel,
                  const std::array<uint8_t, N>& states, PenReading& reading) {
    // The pen counts as active even when the channel is out of range; its value then stays
    // default.
    reading.active = true;
    StateEntry state;
    if (channel < N) {
        reading.value = {states[channel], static_cast<double>(states[channel])};
        if (FindStateEntry(settings, kind, channel, states[channel], state)) {
            reading.barColor = state.color;
        }
    }
}

}  // namespace

PenReading ReadPen(const RecorderSettings& settings, int pen, const RecordData& record) {
    const PenSettings& p = settings.CFG_PEN[pen];
    const uint32_t c = p.CH_NO;
    PenReading reading;
    reading.barColor = p.COLOR;
    ZoneEntry zone;
    switch (p.CH_TYPE) {
        case PenSource::Ai:
            reading.active = true;
            if (c < static_cast<uint32_t>(kAiCount)) {
                // For AI, org is the truncated percent value and real is the measured value.
                reading.value = {static_cast<int32_t>(record.aiPercent[c]), record.ai[c]};
                if (FindZone(settings.ALARM.AI[c], record.zone[c], zone)) {
                    reading.barColor = zone.color;
                }
            }
            break;
        case PenSource::Di:
            ReadStatePen(settings, kTrendKindDi, c, record.di, reading);
            break;
        case PenSource::Oi:
            reading.active = true;
            if (c < static_cast<uint32_t>(kOiCount)) {
                reading.value = {0, record.oi[c]};
                // OI zones follow the AI ones in record.zone, so OI channel c uses index kAiCount
                // + c.
                if (FindZone(settings.ALARM.OI[c], record.zone[kAiCount + c], zone)) {
                    reading.barColor = zone.color;
                }
            }
            break;
        case PenSource::Do:
            ReadStatePen(settings, kTrendKindDo, c, record.doState, reading);
            break;
        default:
            break;
    }
    return reading;
}

}  // namespace vantrel
