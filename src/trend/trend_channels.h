#pragma once

#include <cstdint>
#include <string_view>

#include "config/recorder_settings.h"
#include "trend/pen_data_buffer.h"

namespace vantrel {

class RecordData;

// A fixed-size settings text up to its terminator, never beyond the array.
template <size_t N>
std::string_view SettingsText(const char (&text)[N]) {
    size_t length = 0;
    while (length < N && text[length] != '\0') {
        ++length;
    }
    return {text, length};
}

// "AI", "DI", "OI", "DO", or empty for any other kind.
std::string_view KindName(int32_t kind);

// NAME and COMMENT of a channel by kind and number; empty for an unknown kind or a number
// beyond the kind's channels.
std::string_view ChannelName(const RecorderSettings& settings, int32_t kind, uint32_t channel);
std::string_view ChannelComment(const RecorderSettings& settings, int32_t kind, uint32_t channel);

// The OFF (state 0) or ON state entry of a DI or DO; null for other kinds or numbers.
struct StateEntry {
    std::string_view disp;
    uint32_t color = 0;
};
bool FindStateEntry(const RecorderSettings& settings, int32_t kind, uint32_t channel, int state,
                    StateEntry& entry);

// The colour and name of the zone a channel is in, when it has alarm zones (NUM > 0).
struct ZoneEntry {
    std::string_view name;
    uint32_t color = 0;
};
bool FindZone(const AlarmSettings& alarm, int16_t zone, ZoneEntry& entry);

// What a pen shows for a record: its value and bar colour. active is false for a pen without a
// channel, in which case org and real are left to the caller.
struct PenReading {
    bool active = false;
    PenValue value;
    uint32_t barColor = 0;
};
PenReading ReadPen(const RecorderSettings& settings, int pen, const RecordData& record);

}  // namespace vantrel
