#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "config/recorder_settings.h"
#include "record/oi_functions.h"
#include "record/record_data.h"
#include "record/record_worker.h"

namespace vantrel {

struct SampleEntry;
struct ZoneSettings;

// Turns raw samples into records, one at a time, on the record thread: AI scaling, DI delay
// and inversion, the OI functions, alarm zones, events, trigger, OI resets and DO outputs.
// Holds every piece of history the next sample depends on.
class CChannelProcessor {
  public:
    CChannelProcessor() = default;
    CChannelProcessor(const CChannelProcessor&) = delete;
    CChannelProcessor& operator=(const CChannelProcessor&) = delete;

    // The first sample after start only empties the OI states; it is not processed.
    void Initialise(const SampleEntry& first);
    // Processes one sample and hands the record to each worker (between the evaluation and
    // the DO output). The entry stays referenced by the records until the next sample.
    void Process(const SampleEntry& entry, std::span<const std::unique_ptr<CRecordWorker>> workers);

    const RecordData& Current() const { return current_; }

  private:
    void ProcessAi();
    void ProcessDi(const SampleEntry& entry);
    void ComputeOi();
    void EvaluateNormal();
    void EvaluateFresh(const SampleEntry& entry);
    void ApplyResets();
    void WriteOutputs(const SampleEntry& entry) const;

    // Zone channel c (AI 0..15, OI 16..31) of one sample.
    void StepZone(int c, const AlarmSettings& alarm, double value);
    void SettleZone(int c, const AlarmSettings& alarm, double value);
    void RaiseZoneEvents(int c, const AlarmSettings& alarm, uint32_t kind, uint16_t channel);
    void HoldFlags(uint32_t resetOi, OnOff trig);
    void HoldDo(const ZoneSettings& zone);
    void ResetOi(int n);

    RecordData current_;
    RecordData previous_;
    const RecorderSettings* settings_ = nullptr;  // of the sample being processed
    std::array<OiChannelState, kOiCount> oiStates_{};
    std::array<int16_t, kZoneChannels> pendingZone_{};
    std::array<uint32_t, kZoneChannels> zoneCounter_{};
    std::array<uint32_t, kDiCount> diOnCount_{};
    std::array<uint32_t, kDiCount> diOffCount_{};
    std::array<uint16_t, kDoCount> doFlag_{};
};

}  // namespace vantrel
