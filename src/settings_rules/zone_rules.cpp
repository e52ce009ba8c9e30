/*
 * Checks an analog channel's alarm zones and reports the first fault found as a settings fault
 * that carries a field path and an ai_msg text. UsedZones clamps NUM, which bounds every index
 * into ZONE and into the message tables. ZoneFieldFault checks each zone's own fields against
 * their limits. ZoneOrderFault then checks how neighbouring limits relate. Both build their fault
 * through ZoneFault, and both return nullopt when nothing is wrong.
 */
#include "settings_rules/zone_rules.h"

#include <algorithm>

#include "config/config_schema.h"
#include "settings_rules/rule_helpers.h"

namespace vantrel {

namespace {

// Upper limit of zone j above the lower limit of zone j+1.
constexpr std::array<int, kZoneCount - 1> kBoundaryMessage{ai_msg::Boundary12, ai_msg::Boundary23,
                                                           ai_msg::Boundary34, ai_msg::Boundary45};
// Lower limit of zone j not below its upper limit (zones between the lowest and the highest).
constexpr std::array<int, kZoneCount> kOrderMessage{-1, ai_msg::Zone2Order, ai_msg::Zone3Order,
                                                    ai_msg::Zone4Order, -1};

// The field sits under the channel's ALARM element, in the ZONE entry that EntryPath numbers from
// `zone`, followed by the field name such as "LEVEL/U".
std::string ZonePath(const std::string& channelPath, int zone, std::string_view field) {
    return EntryPath(channelPath + "/ALARM", "ZONE", zone) + "/" + std::string(field);
}

SettingsFault ZoneFault(const std::string& channelPath, int zone, std::string_view field,
                        int message, UiLanguage language) {
    return MakeFault(ZonePath(channelPath, zone, field), AiMessages()[message], language);
}

}  // namespace

// A negative NUM gives 0 zones, so both checks find nothing; a NUM above kZoneCount gives all
// zones. For example, NUM 9 becomes 5 and NUM -1 becomes 0.
int UsedZones(const AlarmSettings& alarm) {
    return std::clamp<int>(alarm.NUM, 0, kZoneCount);
}

FaultResult ZoneFieldFault(const AlarmSettings& alarm, const std::string& channelPath,
                           UiLanguage language) {
    // Going from the highest zone in use downward reports the highest faulty zone first; within a
    // zone the order is upper limit, delay, lower limit. Index 4 skips the upper check and index 0
    // the lower, because their kUpper and kLower entries are -1.
    for (int z = UsedZones(alarm) - 1; z >= 0; --z) {
        const ZoneSettings& zone = alarm.ZONE[z];
        if (zone_msg::kUpper[z] >= 0 && !InValueLimit(zone.U))
            return ZoneFault(channelPath, z, "LEVEL/U", zone_msg::kUpper[z], language);
        if (zone.DELAY > schema::kDelay.upper)
            return ZoneFault(channelPath, z, "DELAY", zone_msg::kDelay[z], language);
        if (zone_msg::kLower[z] >= 0 && !InValueLimit(zone.L))
            return ZoneFault(channelPath, z, "LEVEL/L", zone_msg::kLower[z], language);
    }
    return std::nullopt;
}

FaultResult ZoneOrderFault(const AlarmSettings& alarm, const std::string& channelPath,
                           UiLanguage language) {
    const int used = UsedZones(alarm);
    // With 4 zones in use: j=0 checks boundary 0/1 and the order of zone 1; j=1 checks boundary
    // 1/2 and zone 2; j=2 checks boundary 2/3 only, since 3+1<4 fails. So the lowest and the
    // topmost zone in use never get an order check, and the -1 entries of kOrderMessage are never
    // read.
    for (int j = 0; j + 1 < used; ++j) {
        // Equal neighbouring limits leave an empty dead band, which is allowed.
        if (alarm.ZONE[j].U > alarm.ZONE[j + 1].L)
            return ZoneFault(channelPath, j, "LEVEL/U", kBoundaryMessage[j], language);
        const int above = j + 1;
        if (above + 1 < used && alarm.ZONE[above].L >= alarm.ZONE[above].U)
            return ZoneFault(channelPath, above, "LEVEL/L", kOrderMessage[above], language);
    }
    return std::nullopt;
}

}  // namespace vantrel
