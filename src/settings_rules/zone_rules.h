#pragma once

#include <array>
#include <string>

#include "config/recorder_settings.h"
#include "settings_rules/message_tables.h"
#include "settings_rules/settings_fault.h"

namespace vantrel {

// The zone part of the AI and OI pages. Zone indexes are 0-based from the lowest zone, as in
// AlarmSettings; the messages are ai_msg numbers, -1 where the zone has no such field or rule.
namespace zone_msg {
inline constexpr std::array<int, kZoneCount> kDelay{ai_msg::Zone1Delay, ai_msg::Zone2Delay,
                                                    ai_msg::Zone3Delay, ai_msg::Zone4Delay,
                                                    ai_msg::Zone5Delay};
// "Zone5" has no upper limit field and "Zone1" no lower limit field.
inline constexpr std::array<int, kZoneCount> kUpper{ai_msg::Zone1Upper, ai_msg::Zone2Upper,
                                                    ai_msg::Zone3Upper, ai_msg::Zone4Upper, -1};
inline constexpr std::array<int, kZoneCount> kLower{-1, ai_msg::Zone2Lower, ai_msg::Zone3Lower,
                                                    ai_msg::Zone4Lower, ai_msg::Zone5Lower};
}  // namespace zone_msg

// The zones a page edits: NUM within 0..kZoneCount.
int UsedZones(const AlarmSettings& alarm);

// The zone fields from "Zone5" down to "Zone1" (upper limit, delay, lower limit of each zone in
// use). `channelPath` is the channel's element ("CFG_AI/AI3").
FaultResult ZoneFieldFault(const AlarmSettings& alarm, const std::string& channelPath,
                           UiLanguage language);
// The zone order from the bottom up: each boundary, then the zone above it.
FaultResult ZoneOrderFault(const AlarmSettings& alarm, const std::string& channelPath,
                           UiLanguage language);

}  // namespace vantrel
