#pragma once

#include "engine/clock_source.h"

namespace vantrel {

// The system clock and the TZ database (the TZ variable or /etc/localtime).
class CPosixClock : public CClockSource {
  public:
    CPosixClock();

    void ReadUtc(CalendarTime& utc) override;
    ZoneState ReadZone(int32_t& biasMinutes) override;
    void ReadLocal(CalendarTime& local) override;
    bool ToLocal(int64_t utcSeconds, CalendarTime& local, int& daylight) override;
    void Sleep(int32_t milliseconds) override;
    void SleepUntilSlot(int32_t slotMs) override;
};

}  // namespace vantrel
