#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "config/recorder_settings.h"
#include "io/io.h"
#include "sample/tick_record.h"

namespace vantrel {

// One raw sample as the engine thread hands it to the record thread. Entries live in the
// engine's sample ring and are read in place.
struct SampleEntry {
    // The I/O object that supplied the values; the record thread writes the DO outputs back
    // through it. Shared so that a replaced I/O object stays valid while samples refer to it
    // (it is stopped when replaced; WriteOutputs on it is then harmless).
    std::shared_ptr<CIo> io;
    // The settings record in force when the sample was taken (a published record, never
    // changed; valid for four further publications).
    const RecorderSettings* settings = nullptr;
    TickRecord tick;
    std::array<int16_t, kAiCount> ai{};  // raw AI1..AI16
    std::array<int16_t, kDiCount> di{};  // DI1, DI2: 0 or 1
    // fresh[0..15] for AI1..AI16, fresh[16..17] for DI1, DI2: 1 = a new reading arrived since
    // the previous sample.
    std::array<uint8_t, kFreshCount> fresh{};
};

}  // namespace vantrel
