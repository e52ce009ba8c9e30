#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/recorder_settings.h"
#include "io/io.h"
#include "record/channel_processor.h"
#include "record/record_data.h"
#include "record/record_worker.h"
#include "sample/sample_entry.h"

namespace vantrel::test {

// Defaults with check values, as the configuration publishes them.
std::unique_ptr<RecorderSettings> MakeSettings();

// Raw AI count of an engineering value with the default scale (0..100 over -25000..25000).
int16_t RawOf(double value);

// An I/O object that remembers every output pair written to it.
class RecordingIo : public CIo {
  public:
    explicit RecordingIo(const RecorderSettings& settings) : CIo(settings) {}
    void WriteOutputs(std::span<const int16_t, kDoCount> outputs) override;
    std::vector<std::array<int16_t, kDoCount>> Writes() const;

  private:
    mutable std::mutex lock_;
    std::vector<std::array<int16_t, kDoCount>> writes_;
};

// What a worker saw of one record.
struct SeenRecord {
    int64_t time = 0;
    std::vector<RecordEvent> events;
    std::array<int16_t, kZoneChannels> zone{};
    std::array<double, kAiCount> ai{};
    std::array<uint8_t, kDiCount> di{};
    std::array<double, kOiCount> oi{};
    std::array<uint8_t, kDoCount> doState{};
    uint8_t trigger = 0;
    uint32_t resetMask = 0;
};

// Keeps a copy of every record it is handed.
class CollectingWorker : public CRecordWorker {
  public:
    void OnRecord(const RecordData& record) override;
    std::vector<SeenRecord> Seen() const;

  private:
    mutable std::mutex lock_;
    std::vector<SeenRecord> seen_;
};

// Drives a CChannelProcessor sample by sample, without the record thread.
class PipelineTest : public ::testing::Test {
  protected:
    PipelineTest();

    // A new sample with the given raw AI values (missing channels 0) and DI levels, taken
    // with `settings` (the fixture's own by default).
    SampleEntry& MakeEntry(std::initializer_list<int16_t> ai = {}, std::array<int16_t, 2> di = {},
                           const RecorderSettings* with = nullptr);
    // Initialises the processor with a first sample; the next Feed is the first record.
    void Start();
    // Processes one sample whose AI0 has the engineering value `value` (default scale).
    SeenRecord FeedValue(double value, std::array<int16_t, 2> di = {});
    SeenRecord Feed(SampleEntry& entry);
    // Publishes the edited settings as a new record (new check values).
    void Republish();

    std::unique_ptr<RecorderSettings> settings_;
    std::shared_ptr<RecordingIo> io_;
    CChannelProcessor processor_;
    CollectingWorker* worker_ = nullptr;
    std::vector<std::unique_ptr<CRecordWorker>> workers_;

  private:
    std::deque<SampleEntry> entries_;
    std::vector<std::unique_ptr<RecorderSettings>> retired_;
    int64_t nextTime_ = 0;
};

}  // namespace vantrel::test
