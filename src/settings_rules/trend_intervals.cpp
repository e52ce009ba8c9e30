/*
 * Finds which file division spans the settings check accepts for a record speed by probing a
 * default record with each span in turn, and uses that list to keep a record's span allowed.
 */
#include "settings_rules/trend_intervals.h"

#include <algorithm>
#include <memory>

namespace vantrel {

std::vector<FileSpan> AllowedIntervals(RecordSpeed speed) {
    // The settings check owns the table; ask it for each interval.
    auto probe = std::make_unique<RecorderSettings>();
    SetDefaults(*probe);
    probe->CFG_REC.MODE = DivisionMode::Time;
    probe->CFG_REC.SPEED = speed;
    std::vector<FileSpan> allowed;
    for (size_t i = 0; i < EnumNames<FileSpan>().size(); ++i) {
        probe->CFG_REC.TRANS = static_cast<FileSpan>(i);
        // A span is kept when ValidateSettings tests true for the default record set to that span.
        if (ValidateSettings(*probe))
            allowed.push_back(probe->CFG_REC.TRANS);
    }
    return allowed;
}

FileSpan IntervalShownFor(RecordSpeed speed, FileSpan wanted) {
    const std::vector<FileSpan> allowed = AllowedIntervals(speed);
    // When no span is allowed, the wanted span is returned unchanged; otherwise a span that is not
    // allowed becomes the first allowed one, the lowest in FileSpan order.
    if (allowed.empty() || std::ranges::find(allowed, wanted) != allowed.end())
        return wanted;
    return allowed.front();
}

void KeepIntervalAllowed(RecSettings& rec) {
    // Records divided by samples are left unchanged.
    if (rec.MODE == DivisionMode::Time)
        rec.TRANS = IntervalShownFor(rec.SPEED, rec.TRANS);
}

}  // namespace vantrel
