#pragma once

// How the channels of up to four LAN units become the engine's 16 AI, 2 DI and 2 DO channels,
// by CFG_LAN COUNT: 1 unit gives all channels, 2 units give eight AI each, 4 units four AI each;
// DI and DO then come from the first input and output of units 0 and 1.

#include <array>
#include <cstdint>

#include "io/unit_client.h"

namespace vantrel {

struct UnitChannel {
    int32_t unit = 0;
    int32_t local = 0;  // channel within that unit
};

// The unit and unit channel serving engine AI channel 0..15.
UnitChannel LanUnitOfChannel(int32_t count, int32_t channel);

// Engine inputs from the four units' inputs; each fresh flag travels with its value.
UnitInputs MapLanInputs(int32_t count, const std::array<UnitInputs, kLanUnitCount>& units);

// The output pair each unit receives for the engine's DO1, DO2.
std::array<std::array<int16_t, kDoCount>, kLanUnitCount> MapLanOutputs(
    int32_t count, const std::array<int16_t, kDoCount>& outputs);

}  // namespace vantrel
