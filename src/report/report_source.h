#pragma once

#include <cstdint>
#include <string_view>

#include "config/recorder_settings.h"

namespace vantrel {

// Name, comment and unit of a report channel's source channel; empty for `None`.
struct ReportChannelTexts {
    std::string_view name;
    std::string_view comment;
    std::string_view unit;
};

ReportChannelTexts SourceTexts(const RecorderSettings& settings, int32_t reportChannel);

// PLACE of the report channel's source channel clamped to 0..3; placesForNone for `None` (and
// for a channel number outside the source's channels).
int32_t SourcePlaces(const RecorderSettings& settings, int32_t reportChannel,
                     int32_t placesForNone);

}  // namespace vantrel
