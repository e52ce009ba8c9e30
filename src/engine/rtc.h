#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/clock_source.h"
#include "engine/mailbox.h"
#include "sample/tick_record.h"

namespace vantrel {

// The sampling clock: one TickRecord for every 100 ms slot of wall-clock time, posted to its
// mailbox. After the wall clock jumps by up to three minutes a catch-up thread fills the
// skipped slots (fast) or lets the wall clock catch up with ticks already made (slow), so the
// engine sees time values advancing by exactly 100 ms.
class CRtc {
  public:
    static constexpr int32_t kTickRingSize = 12000;  // 20 minutes of ticks
    // Jumps of more than this (either way) are not smoothed.
    static constexpr int64_t kCatchUpLimitMs = 180000;
    static constexpr int32_t kFastPassMs = 70;
    static constexpr int32_t kSlowPassMs = 130;
    static constexpr int32_t kCatchUpWaitMs = 10;

    // Starts the primary clock thread at once.
    explicit CRtc(CClockSource& clock);
    CRtc(const CRtc&) = delete;
    CRtc& operator=(const CRtc&) = delete;
    // Stops the clock threads (within about 130 ms), then frees the ring and the mailbox.
    virtual ~CRtc();

    CMailbox<TickRecord>& Mailbox() { return mailbox_; }

    // Fills record for the time value `expected` (catch-up state).
    void FillTick(TickRecord& record, TickOrigin origin);

  private:
    struct Reading {
        CalendarTime utc;
        CalendarTime local;
        int32_t biasMinutes = 0;
        ZoneState zone = ZoneState::Unknown;
    };
    struct CatchUpMode;

    void ClockThread();
    void Read(Reading& reading);
    void ReadSameSecond(Reading& reading);
    void WaitForNextSlot(Reading& reading, int lastDigit);
    TickRecord& MakeTick(const Reading& reading);
    void StartCatchUp(const CatchUpMode& mode, int64_t previousValue);
    void CatchUp(const CatchUpMode& mode);
    void PostNext(TickOrigin origin);

    CClockSource& clock_;
    std::atomic<int32_t> running_{1};  // 1 run, 0 stop requested, -1 primary thread ended
    std::unique_ptr<TickRecord[]> ticks_;
    int32_t tickIndex_ = 0;  // written by one clock thread at a time
    CMailbox<TickRecord> mailbox_;
    // Hand-over between the primary and the catch-up thread: set by the primary before it
    // starts a catch-up thread, cleared by that thread last.
    std::atomic<uint8_t> catchingUp_{0};
    int64_t expected_ = 0;  // time value of the last tick made by a catch-up
    std::thread catchUpThread_;
    std::thread primaryThread_;
};

}  // namespace vantrel
