// Alarm zones, DI states, events, trigger, OI resets and DO flags of one sample.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "record/channel_processor.h"
#include "record/zone_classify.h"
#include "sample/sample_entry.h"

namespace vantrel {

namespace {

// Bits of a zone's DO mask that drive DO1 and DO2; higher bits have no output.
constexpr uint32_t DoBit(int d) {
    return 1u << d;
}

std::string Text(const char* text, std::size_t capacity) {
    return std::string(text, strnlen(text, capacity));
}

const ZoneSettings& Zone(const AlarmSettings& alarm, int z) {
    return alarm.ZONE[std::clamp(z, 0, kZoneCount - 1)];
}

}  // namespace

void CChannelProcessor::HoldFlags(uint32_t resetOi, OnOff trig) {
    if (trig == OnOff::Enable) {
        current_.trigger = 1;
    }
    current_.resetMask |= resetOi;
}

void CChannelProcessor::HoldDo(const ZoneSettings& zone) {
    for (int d = 0; d < kDoCount; ++d) {
        if ((zone.DO & DoBit(d)) != 0) {
            doFlag_[d] |= 1;
        }
    }
}

// One sample of the delay rule: a new zone is confirmed at once without DELAY, otherwise
// after DELAY consecutive samples classified into it.
void CChannelProcessor::StepZone(int c, const AlarmSettings& alarm, double value) {
    int16_t& confirmed = current_.zone[c];
    const int16_t k = ClassifyWithMemory(alarm, value, confirmed, previous_.zone[c]);
    const uint32_t delay = Zone(alarm, k).DELAY;
    if (k == confirmed) {
        zoneCounter_[c] = 0;
        pendingZone_[c] = k;
    } else if (delay == 0) {
        zoneCounter_[c] = 0;
        confirmed = k;
        pendingZone_[c] = k;
    } else if (k == pendingZone_[c]) {
        if (zoneCounter_[c] <= 1) {
            zoneCounter_[c] = 0;
            confirmed = k;
        } else {
            --zoneCounter_[c];
        }
    } else {
        pendingZone_[c] = k;
        zoneCounter_[c] = delay;
    }
    HoldDo(Zone(alarm, confirmed));
}

// Places channel c in the zone its value belongs to, with no delay, memory or event.
void CChannelProcessor::SettleZone(int c, const AlarmSettings& alarm, double value) {
    if (alarm.NUM <= 0) {
        current_.zone[c] = 0;
        return;
    }
    const int16_t k = ClassifyFresh(alarm, value);
    current_.zone[c] = k;
    pendingZone_[c] = k;
    zoneCounter_[c] = 0;
    const ZoneSettings& zone = Zone(alarm, k);
    HoldFlags(zone.RESET_OI, zone.TRIG);
    HoldDo(zone);
}

// Every zone passed between the previous and the confirmed zone adds its trigger and reset
// bits and raises its message, in the order passed; a channel that stays holds its zone's.
void CChannelProcessor::RaiseZoneEvents(int c, const AlarmSettings& alarm, uint32_t kind,
                                        uint16_t channel) {
    const int before = previous_.zone[c];
    const int now = current_.zone[c];
    if (before == now) {
        const ZoneSettings& zone = Zone(alarm, now);
        HoldFlags(zone.RESET_OI, zone.TRIG);
        return;
    }
    const int step = before < now ? 1 : -1;
    for (int z = before + step; z != now + step; z += step) {
        const ZoneSettings& zone = Zone(alarm, z);
        HoldFlags(zone.RESET_OI, zone.TRIG);
        const char* message = step > 0 ? zone.UPPER : zone.LOWER;
        if (message[0] != '\0') {
            current_.events.push_back(
                {Text(message, sizeof(zone.UPPER)), zone.COLOR, kind, channel});
        }
    }
}

void CChannelProcessor::EvaluateNormal() {
    current_.trigger = 0;
    current_.resetMask = 0;
    const AlarmGroup& alarms = settings_->ALARM;

    // Delay step of every channel in use, then the events of the group.
    const auto zoneGroup = [this](std::span<const AlarmSettings> group, const double* values,
                                  int first, uint32_t kind) {
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i].NUM > 0) {
                StepZone(first + static_cast<int>(i), group[i], values[i]);
            }
        }
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i].NUM != 0) {
                RaiseZoneEvents(first + static_cast<int>(i), group[i], kind,
                                static_cast<uint16_t>(i));
            }
        }
    };

    zoneGroup(alarms.AI, current_.ai.data(), 0, kEventAiZone);
    for (int k = 0; k < kDiCount; ++k) {
        const uint8_t state = current_.di[k];
        const DiZoneSettings& entry = alarms.DI[k][state];
        HoldFlags(entry.RESET_OI, entry.TRIG);
        if (previous_.di[k] != state && entry.MESSAGE[0] != '\0') {
            current_.events.push_back({Text(entry.MESSAGE, sizeof(entry.MESSAGE)), entry.COLOR,
                                       kEventDiState, static_cast<uint16_t>(k)});
        }
    }
    zoneGroup(alarms.OI, current_.oi.data(), kAiCount, kEventOiZone);
}

void CChannelProcessor::EvaluateFresh(const SampleEntry& entry) {
    current_.trigger = 0;
    current_.resetMask = 0;
    const AlarmGroup& alarms = settings_->ALARM;
    for (int i = 0; i < kAiCount; ++i) {
        SettleZone(i, alarms.AI[i], current_.ai[i]);
    }
    for (int k = 0; k < kDiCount; ++k) {
        uint8_t state = entry.di[k] != 0 ? 1 : 0;
        if (settings_->CFG_DI[k].INVERT == OnOff::Enable) {
            state ^= 1;
        }
        current_.di[k] = state;
        const DiZoneSettings& zone = alarms.DI[k][state];
        HoldFlags(zone.RESET_OI, zone.TRIG);
        diOnCount_[k] = 0;
        diOffCount_[k] = 0;
    }
    for (int n = 0; n < kOiCount; ++n) {
        SettleZone(kAiCount + n, alarms.OI[n], current_.oi[n]);
    }
}

void CChannelProcessor::ResetOi(int n) {
    const OiSettings& oi = settings_->CFG_OI[n];
    const auto type = static_cast<int32_t>(oi.TYPE);
    if (type >= 0 && type < kOiTypeCount && kOiReset[type] != nullptr) {
        const OiInputs in(n, oi, previous_, current_);
        current_.oi[n] = kOiReset[type](in, oiStates_[n]);
    }
    SettleZone(kAiCount + n, settings_->ALARM.OI[n], current_.oi[n]);
}

void CChannelProcessor::ApplyResets() {
    const uint32_t risen = (previous_.resetMask ^ current_.resetMask) & current_.resetMask;
    for (int n = 0; n < kOiCount; ++n) {
        if ((risen & (1u << n)) != 0) {
            ResetOi(n);
        }
    }
}

}  // namespace vantrel
