#pragma once

#include <cstdint>
#include <string_view>

#include "config/recorder_settings.h"
#include "sample/tick_record.h"

namespace vantrel {

// The SPEED name the web API uses ("100ms" ... "1h"); empty for any other index.
std::string_view SpeedName(int32_t index);

// Whether a record at this tick is stored at the storing rate. Instants are aligned to the local
// wall clock.
bool IsStoringInstant(RecordSpeed speed, const TickRecord& tick);

// Whether normal recording divided by time starts a new file with the block at this tick.
bool IsDivisionInstant(const RecorderSettings& settings, const TickRecord& tick);

}  // namespace vantrel
