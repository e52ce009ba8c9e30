#pragma once

#include <vector>

#include "config/recorder_settings.h"
#include "config/settings_enums.h"

namespace vantrel {

// The intervals time division allows with a storing rate, shortest first.
std::vector<FileSpan> AllowedIntervals(RecordSpeed speed);

// The interval the trend page's list shows for `wanted` at `speed`: `wanted` when the rate
// allows it, otherwise the list's first entry.
FileSpan IntervalShownFor(RecordSpeed speed, FileSpan wanted);

// With files divided by time, an interval the storing rate does not allow becomes the one the
// trend page shows instead, as its OK stores it; division by samples leaves the unused interval
// alone.
void KeepIntervalAllowed(RecSettings& rec);

}  // namespace vantrel
