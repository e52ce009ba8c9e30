#pragma once

#include <cstdint>

#include "config/recorder_settings.h"

namespace vantrel {

// Zone of value among the alarm's NUM zones, remembering where the channel was: the walk
// defaults to the confirmed zone, and a value in a dead band stays on the side of the
// previous zone.
int16_t ClassifyWithMemory(const AlarmSettings& alarm, double value, int16_t confirmed,
                           int16_t previous);

// Zone of value with no history: the walk defaults to zone 0 and a value in a dead band
// counts as the lower zone.
int16_t ClassifyFresh(const AlarmSettings& alarm, double value);

}  // namespace vantrel
