/*
 * Splits the engine's channels over the LAN units by COUNT. AiPerUnit gives the AI channels per
 * unit, LanUnitOfChannel divides an engine channel into a unit and a local index, and the two
 * mappers apply that split to inputs and outputs.
 */
#include "io/lan_mapping.h"

namespace vantrel {

namespace {

// Fresh flags list the AI channels first and then the DIs, so the flag of DI i sits at kAiCount +
// i.
constexpr int32_t kFreshDi = kAiCount;  // fresh index of DI1

// A COUNT of 3 is refused for a LAN connection; anything but 2 and 4 maps as a single unit.
int32_t AiPerUnit(int32_t count) {
    switch (count) {
        case 2:
            return kAiCount / 2;
        case 4:
            return kAiCount / 4;
        default:
            return kAiCount;
    }
}

}  // namespace

UnitChannel LanUnitOfChannel(int32_t count, int32_t channel) {
    const int32_t perUnit = AiPerUnit(count);
    // Example: COUNT 4 gives four channels per unit, so channel 9 is unit 2, local 1.
    return {channel / perUnit, channel % perUnit};
}

UnitInputs MapLanInputs(int32_t count, const std::array<UnitInputs, kLanUnitCount>& units) {
    UnitInputs mapped;
    for (int32_t channel = 0; channel < kAiCount; ++channel) {
        const UnitChannel source = LanUnitOfChannel(count, channel);
        mapped.ai[channel] = units[source.unit].ai[source.local];
        mapped.fresh[channel] = units[source.unit].fresh[source.local];
    }
    if (AiPerUnit(count) == kAiCount) {
        for (int32_t i = 0; i < kDiCount; ++i) {
            mapped.di[i] = units[0].di[i];
            mapped.fresh[kFreshDi + i] = units[0].fresh[kFreshDi + i];
        }
    } else {
        // With split units, DI i is DI1 of unit i, so only units 0 and 1 supply DIs even when four
        // are present.
        for (int32_t i = 0; i < kDiCount; ++i) {
            mapped.di[i] = units[i].di[0];
            mapped.fresh[kFreshDi + i] = units[i].fresh[kFreshDi];
        }
    }
    return mapped;
}

std::array<std::array<int16_t, kDoCount>, kLanUnitCount> MapLanOutputs(
    int32_t count, const std::array<int16_t, kDoCount>& outputs) {
    std::array<std::array<int16_t, kDoCount>, kLanUnitCount> mapped{};
    if (AiPerUnit(count) == kAiCount) {
        mapped[0] = outputs;
    } else {
        // Units 0 and 1 each receive one engine output as their first output. Their second output
        // and all outputs of units 2 and 3 stay 0.
        mapped[0] = {outputs[0], 0};
        mapped[1] = {outputs[1], 0};
    }
    return mapped;
}

}  // namespace vantrel
