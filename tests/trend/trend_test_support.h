#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../storage/storage_fixture.h"
#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"
#include "sample/tick_record.h"
#include "trend/record_trend.h"

namespace vantrel::test {

// A file below the data folder as bytes (none when missing), and one written there with its
// folders made as needed.
std::vector<uint8_t> ReadBytes(const ScratchDataFolder& folder, const std::string& relative);
void WriteBytes(const ScratchDataFolder& folder, const std::string& relative,
                const std::vector<uint8_t>& bytes);
// Every regular file below TREND, relative to the data folder, sorted.
std::vector<std::string> TrendFiles(const ScratchDataFolder& folder);

// Local calendar fields of a time given as milliseconds since 1970 (zone state unknown).
TickRecord TickAt(int64_t ms);
int64_t MsOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0);

// Default settings with the check values computed.
RecorderSettings TrendSettings();

// Feeds hand-built records to a trend worker, one per step of simulated time.
class TrendDriver {
  public:
    explicit TrendDriver(int64_t startMs, uint32_t firstId = 100);

    // One record at the current time, then time advances by stepMs.
    void Step(uint8_t trigger = 0);
    void Run(int64_t count, uint8_t trigger = 0);
    // Steps until just before the given time.
    void RunUntil(int64_t ms, uint8_t trigger = 0);
    // Changes the settings the next records carry (check values recomputed).
    void Publish(const RecorderSettings& settings);

    CRecordTrend trend;
    RecorderSettings settings;
    SampleEntry sample;
    RecordData record;
    int64_t nowMs;
    int64_t stepMs = kTickMs;
};

// sample_num and the first block's second/minute/hour of a stored file, read back by the
// program's own reader.
struct StoredFile {
    uint32_t samples = 0;
    TickRecord first;
};
StoredFile ReadStored(const std::string& relative);

}  // namespace vantrel::test
