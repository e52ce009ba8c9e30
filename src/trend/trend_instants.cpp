/*
 * Decides, from a tick's local clock fields, whether a record is stored at a given storing rate
 * and whether time-divided recording starts a new file at that tick. It also maps a rate index to
 * its API name. Both tests depend only on their arguments and keep no state.
 */
#include "trend/trend_instants.h"

namespace vantrel {

std::string_view SpeedName(int32_t index) {
    return EnumName(static_cast<RecordSpeed>(index));
}

bool IsStoringInstant(RecordSpeed speed, const TickRecord& tick) {
    const int ms = tick.millisecond;
    const int s = tick.second;
    const int min = tick.minute;
    // A coarser rate needs every finer field at zero. At 12:04:00.000 onMinute holds, so Min2
    // stores (4 % 2 == 0) but Min5 does not.
    const bool onSecond = ms == 0;
    const bool onMinute = onSecond && s == 0;
    switch (speed) {
        case RecordSpeed::Ms100:
            return true;
        case RecordSpeed::Ms500:
            // Ms500 looks only at the millisecond, so ticks at .000 and .500 store whatever the
            // second.
            return ms % 500 == 0;
        case RecordSpeed::Sec1:
            return onSecond;
        case RecordSpeed::Sec2:
            return onSecond && s % 2 == 0;
        case RecordSpeed::Sec5:
            return onSecond && s % 5 == 0;
        case RecordSpeed::Sec10:
            return onSecond && s % 10 == 0;
        case RecordSpeed::Min1:
            return onMinute;
        case RecordSpeed::Min2:
            return onMinute && min % 2 == 0;
        case RecordSpeed::Min5:
            return onMinute && min % 5 == 0;
        case RecordSpeed::Min10:
            return onMinute && min % 10 == 0;
        case RecordSpeed::Min30:
            return onMinute && min % 30 == 0;
        case RecordSpeed::Hour1:
            // Hour1 stores only at minute 0 of each hour, whatever the hour.
            return onMinute && min == 0;
    }
    // Reached only for a speed value outside the listed cases, which never stores.
    return false;
}

bool IsDivisionInstant(const RecorderSettings& settings, const TickRecord& tick) {
    // Every span divides only on a whole minute, so a tick with seconds or milliseconds is never a
    // division.
    if (tick.millisecond != 0 || tick.second != 0) {
        return false;
    }
    const RecSettings& rec = settings.CFG_REC;
    const int min = tick.minute;
    const bool onHour = min == 0;
    // Day, week and month spans divide at minute 0 of the configured hour rec.HOUR. With HOUR 6, a
    // Day1 file starts at 06:00:00.000.
    const bool atHour = onHour && tick.hour == rec.HOUR;
    switch (rec.TRANS) {
        case FileSpan::Min10:
            return min % 10 == 0;
        case FileSpan::Min30:
            return min % 30 == 0;
        case FileSpan::Hour1:
            return onHour;
        case FileSpan::Hour6:
            // Hour6 divides at hours 0, 6, 12 and 18; Hour12 at 0 and 12.
            return onHour && tick.hour % 6 == 0;
        case FileSpan::Hour12:
            return onHour && tick.hour % 12 == 0;
        case FileSpan::Day1:
            return atHour;
        case FileSpan::Week1:
            // The tick's weekday is compared with rec.WEEK exactly as both are stored; Month1
            // instead needs the first day of the month.
            return atHour && tick.weekday == rec.WEEK;
        case FileSpan::Month1:
            return atHour && tick.day == 1;
        // A span value outside the cases never divides.
        default:
            return false;
    }
}

}  // namespace vantrel
