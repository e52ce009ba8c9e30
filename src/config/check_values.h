#pragma once

#include <cstdint>
#include <vector>

#include "config/recorder_settings.h"

namespace vantrel {

// The 32-bit words whose CRC-32 gives checkTrend and checkReport. They read the single check
// values, so those must be current.
std::vector<uint32_t> TrendCheckWords(const RecorderSettings& settings);
std::vector<uint32_t> ReportCheckWords(const RecorderSettings& settings);

}  // namespace vantrel
