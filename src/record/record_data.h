#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/recorder_settings.h"

namespace vantrel {

struct SampleEntry;

// Channel kind of a RecordEvent.
inline constexpr uint32_t kEventAiZone = 1;
inline constexpr uint32_t kEventDiState = 2;
inline constexpr uint32_t kEventOiZone = 3;

// One event message of a record.
struct RecordEvent {
    std::string message;
    uint32_t color = 0;  // 0xRRGGBB of the zone or state entered
    uint32_t kind = 0;   // kEventAiZone, kEventDiState or kEventOiZone
    uint16_t channel = 0;
};

// Zone entries of a record: AI0..AI15, then OI0..OI15.
inline constexpr int kZoneChannels = kAiCount + kOiCount;

// One processed sample. A record made with ownsCopies keeps private copies of its settings
// and sample (for workers that hold a record beyond one sample); otherwise both point at the
// published settings and at the engine's ring entry.
class RecordData {
  public:
    explicit RecordData(bool ownCopies = false);
    RecordData(const RecordData&) = delete;
    RecordData& operator=(const RecordData&) = delete;
    virtual ~RecordData();

    // Copies everything but the events from source. A record that owns copies takes the
    // settings and sample by value, any other record takes source's references.
    void copy(const RecordData& source);

    std::vector<RecordEvent> events;  // in the order raised; emptied for each new sample
    const RecorderSettings* settings = nullptr;
    const SampleEntry* sample = nullptr;
    uint8_t trigger = 0;
    uint32_t resetMask = 0;  // bit n: OI n is asked to reset
    std::array<double, kAiCount> ai{};
    std::array<uint8_t, kDiCount> di{};
    std::array<double, kOiCount> oi{};
    std::array<uint8_t, kDoCount> doState{};  // before the DO's INVERT
    std::array<int16_t, kZoneChannels> zone{};
    std::array<double, kAiCount> aiPercent{};  // hundredths of a percent of the input range
    uint8_t ownsCopies = 0;

  private:
    std::unique_ptr<RecorderSettings> ownSettings_;
    std::unique_ptr<SampleEntry> ownSample_;
};

}  // namespace vantrel
