#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "record/record_worker.h"
#include "sample/tick_record.h"
#include "storage/thread_annotations.h"
#include "trend/pen_data_buffer.h"
#include "trend/trend_backlog.h"

namespace vantrel {

// Recording modes, in the order of the CFG_REC ASTART values. to_string gives the name the
// status page uses ("stop", "start", "trig").
enum class RecordingMode : int32_t { Stop, Start, Trig };
std::string_view to_string(RecordingMode mode);

// States of trigger recording. to_string gives "pre", "trigger" or "post".
enum class TriggerState : int32_t { Pre, Trigger, Post };
std::string_view to_string(TriggerState state);

// The trend worker: keeps live pen values and recent events, stores one block per storing
// instant while recording and writes a TRD file whenever a recording's buffer is complete.
// Every member is guarded by its lock; the web handlers reach the state only through a View,
// which holds the lock (they take it after the route table's lock, never before).
class CRecordTrend : public CRecordWorker {
  public:
    static constexpr size_t kRecentEvents = 500;
    // The record that brings a new trend configuration and the records after it up to this count
    // are not recorded.
    static constexpr int32_t kConfigHoldRecords = 10;

    CRecordTrend();
    // With a known first block id (tests).
    explicit CRecordTrend(uint32_t firstId);
    ~CRecordTrend() override;

    void OnRecord(const RecordData& record) override EXCLUDES(lock_);
    // Takes the auto-start recording mode once settings are known.
    void OnStart() override EXCLUDES(lock_);
    // Writes the file under construction and makes a last attempt at files that failed.
    void OnStop() override EXCLUDES(lock_);

    // The values the live pages show of the latest handled record, copied under the lock so
    // that they never change while a page reads them.
    struct Current {
        std::array<double, kAiCount> ai{};
        std::array<double, kAiCount> aiPercent{};
        std::array<uint8_t, kDiCount> di{};
        std::array<double, kOiCount> oi{};
        std::array<uint8_t, kDoCount> doState{};
        std::array<int16_t, kZoneChannels> zone{};
    };

    struct Monitor {
        TickRecord tick;
        std::array<PenValue, kPenCount> pens{};
        std::array<uint32_t, kPenCount> barColor{};
    };

    // The guarded state, for the web handlers and tests: the lock is held from construction to
    // destruction, so nothing a View hands out may be kept beyond it.
    class SCOPED_CAPABILITY View {
      public:
        explicit View(CRecordTrend& trend) ACQUIRE(trend.lock_);
        ~View() RELEASE();
        View(const View&) = delete;
        View& operator=(const View&) = delete;

        // The accessors are outside the analysis, which cannot follow the lock through trend_;
        // holding a View is what proves the lock is held.
        RecordingMode RecMode() const NO_THREAD_SAFETY_ANALYSIS { return trend_.recMode_; }
        void SetRecMode(RecordingMode mode) NO_THREAD_SAFETY_ANALYSIS { trend_.recMode_ = mode; }
        TriggerState TrigState() const NO_THREAD_SAFETY_ANALYSIS { return trend_.trigState_; }
        bool UnitsFresh() const NO_THREAD_SAFETY_ANALYSIS { return trend_.unitsFresh_ != 0; }
        const TickRecord& LastTick() const NO_THREAD_SAFETY_ANALYSIS { return trend_.lastTick_; }
        // Null before the first record.
        const RecorderSettings* Settings() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.settings_.get();
        }
        const Current* Latest() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.haveCurrent_ ? &trend_.current_ : nullptr;
        }
        const Monitor& MonitorValues() const NO_THREAD_SAFETY_ANALYSIS { return trend_.monitor_; }
        PenDataBuffer& Buffer() NO_THREAD_SAFETY_ANALYSIS { return trend_.buffer_; }
        const std::deque<TrendEvent>& RecentEvents() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.recentEvents_;
        }
        const CTrendBacklog& Files() const NO_THREAD_SAFETY_ANALYSIS { return trend_.files_; }

      private:
        CRecordTrend& trend_;
    };

  private:
    void CheckConfiguration(const RecordData& record) REQUIRES(lock_);
    void UpdateMonitor(const RecordData& record) REQUIRES(lock_);
    std::unique_ptr<PenData> FillBlock(const RecordData& record) REQUIRES(lock_);
    void AppendEvents(const RecordData& record, std::vector<TrendEvent>& to, size_t limit,
                      const TickRecord& tick) const REQUIRES(lock_);
    void StoreNormal(std::unique_ptr<PenData> block) REQUIRES(lock_);
    void StoreTrigger(std::unique_ptr<PenData> block, bool trig) REQUIRES(lock_);
    // Writes the buffer as one file with the given settings and empties it.
    void WriteTrendFile(const std::shared_ptr<const RecorderSettings>& with) REQUIRES(lock_);
    void FlushPending() REQUIRES(lock_);

    Mutex lock_;
    Current current_ GUARDED_BY(lock_);
    bool haveCurrent_ GUARDED_BY(lock_) = false;
    PenDataBuffer buffer_ GUARDED_BY(lock_);
    RecordingMode recMode_ GUARDED_BY(lock_) = RecordingMode::Stop;
    RecordingMode lastMode_ GUARDED_BY(lock_) = RecordingMode::Stop;
    uint8_t previousTrigger_ GUARDED_BY(lock_) =
        0;  // trigger flag of the previous reference record
    TriggerState trigState_ GUARDED_BY(lock_) = TriggerState::Pre;
    int32_t postCount_ GUARDED_BY(lock_) = 0;
    TickRecord lastTick_ GUARDED_BY(lock_);
    uint8_t unitsFresh_ GUARDED_BY(lock_) = 0;
    std::deque<TrendEvent> recentEvents_ GUARDED_BY(lock_);
    std::vector<TrendEvent> pendingEvents_ GUARDED_BY(lock_);
    // Shared with the recordings that wait in files for another attempt.
    std::shared_ptr<const RecorderSettings> settings_ GUARDED_BY(lock_);
    int32_t configHold_ GUARDED_BY(lock_) = 0;
    Monitor monitor_ GUARDED_BY(lock_);
    CTrendBacklog files_ GUARDED_BY(lock_);
};

}  // namespace vantrel
