#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "record/record_worker.h"
#include "sample/tick_record.h"
#include "trend/pen_data_buffer.h"
#include "trend/trend_backlog.h"

namespace vantrel {

// Recording modes (also the CFG_REC ASTART values).
inline constexpr int32_t kRecStop = 0;
inline constexpr int32_t kRecStart = 1;
inline constexpr int32_t kRecTrig = 2;
// States of trigger recording.
inline constexpr int32_t kTrigPre = 0;
inline constexpr int32_t kTrigTrigger = 1;
inline constexpr int32_t kTrigPost = 2;

// The trend worker: keeps live pen values and recent events, stores one block per storing
// instant while recording and writes a TRD file whenever a recording's buffer is complete.
// Every member is guarded by its lock, which the web handlers take too (after the route
// table's lock).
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

    void OnRecord(const RecordData& record) override;
    // Takes the auto-start recording mode once settings are known.
    void OnStart() override;
    // Writes the file under construction and makes a last attempt at files that failed.
    void OnStop() override;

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

    // Guarded state, for the web handlers (which hold the lock while they use it) and tests.
    std::mutex& Lock() { return lock; }
    int32_t RecMode() const { return recMode; }
    void SetRecMode(int32_t mode) { recMode = mode; }
    int32_t TrigState() const { return trigState; }
    bool UnitsFresh() const { return unitsFresh != 0; }
    const TickRecord& LastTick() const { return lastTick; }
    // Null before the first record.
    const RecorderSettings* Settings() const { return settings.get(); }
    const Current* Latest() const { return haveCurrent ? &current : nullptr; }
    const Monitor& MonitorValues() const { return monitor; }
    PenDataBuffer& Buffer() { return buffer; }
    const std::deque<TrendEvent>& RecentEvents() const { return recentEvents; }
    const CTrendBacklog& Files() const { return files; }

  private:
    void CheckConfiguration(const RecordData& record);
    void UpdateMonitor(const RecordData& record);
    std::unique_ptr<PenData> FillBlock(const RecordData& record);
    void AppendEvents(const RecordData& record, std::vector<TrendEvent>& to, size_t limit,
                      const TickRecord& tick) const;
    void StoreNormal(std::unique_ptr<PenData> block);
    void StoreTrigger(std::unique_ptr<PenData> block, bool trig);
    // Writes the buffer as one file with the given settings and empties it.
    void WriteTrendFile(const std::shared_ptr<const RecorderSettings>& with);
    void FlushPending();

    std::mutex lock;
    Current current;
    bool haveCurrent = false;
    PenDataBuffer buffer;
    int32_t recMode = kRecStop;
    int32_t lastMode = kRecStop;
    uint8_t previousTrigger = 0;  // trigger flag of the previous reference record
    int32_t trigState = kTrigPre;
    int32_t postCount = 0;
    TickRecord lastTick;
    uint8_t unitsFresh = 0;
    std::deque<TrendEvent> recentEvents;
    std::vector<TrendEvent> pendingEvents;
    // Shared with the recordings that wait in files for another attempt.
    std::shared_ptr<const RecorderSettings> settings;
    int32_t configHold = 0;
    Monitor monitor;
    CTrendBacklog files;
};

}  // namespace vantrel
