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

    void OnRecord(const RecordData& record) override EXCLUDES(lock);
    // Takes the auto-start recording mode once settings are known.
    void OnStart() override EXCLUDES(lock);
    // Writes the file under construction and makes a last attempt at files that failed.
    void OnStop() override EXCLUDES(lock);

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
        explicit View(CRecordTrend& trend) ACQUIRE(trend.lock);
        ~View() RELEASE();
        View(const View&) = delete;
        View& operator=(const View&) = delete;

        // The accessors are outside the analysis, which cannot follow the lock through trend_;
        // holding a View is what proves the lock is held.
        RecordingMode RecMode() const NO_THREAD_SAFETY_ANALYSIS { return trend_.recMode; }
        void SetRecMode(RecordingMode mode) NO_THREAD_SAFETY_ANALYSIS { trend_.recMode = mode; }
        TriggerState TrigState() const NO_THREAD_SAFETY_ANALYSIS { return trend_.trigState; }
        bool UnitsFresh() const NO_THREAD_SAFETY_ANALYSIS { return trend_.unitsFresh != 0; }
        const TickRecord& LastTick() const NO_THREAD_SAFETY_ANALYSIS { return trend_.lastTick; }
        // Null before the first record.
        const RecorderSettings* Settings() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.settings.get();
        }
        const Current* Latest() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.haveCurrent ? &trend_.current : nullptr;
        }
        const Monitor& MonitorValues() const NO_THREAD_SAFETY_ANALYSIS { return trend_.monitor; }
        PenDataBuffer& Buffer() NO_THREAD_SAFETY_ANALYSIS { return trend_.buffer; }
        const std::deque<TrendEvent>& RecentEvents() const NO_THREAD_SAFETY_ANALYSIS {
            return trend_.recentEvents;
        }
        const CTrendBacklog& Files() const NO_THREAD_SAFETY_ANALYSIS { return trend_.files; }

      private:
        CRecordTrend& trend_;
    };

  private:
    void CheckConfiguration(const RecordData& record) REQUIRES(lock);
    void UpdateMonitor(const RecordData& record) REQUIRES(lock);
    std::unique_ptr<PenData> FillBlock(const RecordData& record) REQUIRES(lock);
    void AppendEvents(const RecordData& record, std::vector<TrendEvent>& to, size_t limit,
                      const TickRecord& tick) const REQUIRES(lock);
    void StoreNormal(std::unique_ptr<PenData> block) REQUIRES(lock);
    void StoreTrigger(std::unique_ptr<PenData> block, bool trig) REQUIRES(lock);
    // Writes the buffer as one file with the given settings and empties it.
    void WriteTrendFile(const std::shared_ptr<const RecorderSettings>& with) REQUIRES(lock);
    void FlushPending() REQUIRES(lock);

    Mutex lock;
    Current current GUARDED_BY(lock);
    bool haveCurrent GUARDED_BY(lock) = false;
    PenDataBuffer buffer GUARDED_BY(lock);
    RecordingMode recMode GUARDED_BY(lock) = RecordingMode::Stop;
    RecordingMode lastMode GUARDED_BY(lock) = RecordingMode::Stop;
    uint8_t previousTrigger GUARDED_BY(lock) = 0;  // trigger flag of the previous reference record
    TriggerState trigState GUARDED_BY(lock) = TriggerState::Pre;
    int32_t postCount GUARDED_BY(lock) = 0;
    TickRecord lastTick GUARDED_BY(lock);
    uint8_t unitsFresh GUARDED_BY(lock) = 0;
    std::deque<TrendEvent> recentEvents GUARDED_BY(lock);
    std::vector<TrendEvent> pendingEvents GUARDED_BY(lock);
    // Shared with the recordings that wait in files for another attempt.
    std::shared_ptr<const RecorderSettings> settings GUARDED_BY(lock);
    int32_t configHold GUARDED_BY(lock) = 0;
    Monitor monitor GUARDED_BY(lock);
    CTrendBacklog files GUARDED_BY(lock);
};

}  // namespace vantrel
