#pragma once

#include <cstdint>

#include "sample/civil_time.h"
#include "sample/tick_record.h"

namespace vantrel {

// Where the sampling clock reads time. Real programs use CPosixClock; tests use CSimulatedClock
// to make clock jumps and daylight-saving changes deterministic and fast.
class CClockSource {
  public:
    virtual ~CClockSource() = default;

    // Current UTC time with milliseconds.
    virtual void ReadUtc(CalendarTime& utc) = 0;
    // Standard time-zone bias in minutes (UTC minus local standard time: -540 nine hours east
    // of UTC) and whether daylight saving is in force now.
    virtual ZoneState ReadZone(int32_t& biasMinutes) = 0;
    // Current local time with milliseconds, daylight saving applied.
    virtual void ReadLocal(CalendarTime& local) = 0;
    // Local calendar fields of a UTC time in seconds since 1970; daylight is negative when
    // unknown, 0 for standard time, positive for daylight-saving time. False when the time
    // cannot be converted.
    virtual bool ToLocal(int64_t utcSeconds, CalendarTime& local, int& daylight) = 0;
    virtual void Sleep(int32_t milliseconds) = 0;
    // Sleeps until the wall clock reaches the next multiple of slotMs (UTC milliseconds since
    // 1970). A wall-clock change during the sleep may end it early or late: callers read the
    // clock again on waking.
    virtual void SleepUntilSlot(int32_t slotMs) = 0;

    // The clock's own threads announce themselves so that a simulated source moves time only
    // while all of them wait in Sleep. AnnounceThread is called by the creator before the
    // thread starts, ThreadBegins and ThreadEnds by the thread itself.
    virtual void AnnounceThread() {}
    virtual void ThreadBegins() {}
    virtual void ThreadEnds() {}
};

}  // namespace vantrel
