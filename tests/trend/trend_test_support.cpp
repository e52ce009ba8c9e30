/*
 * Provides test helpers for the trend recorder: byte-level file access inside a scratch data
 * folder, conversion between epoch milliseconds and calendar tick fields, and a driver that feeds
 * synthetic records to a CRecordTrend. The driver's sample and record point at its own settings
 * and sample, so Publish changes what every later Step carries without re-linking anything.
 * ReadStored reads a written file back through the program's own TRD reader, so tests can check
 * the sample count and first timestamp.
 */
#include "trend_test_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "storage/storage_file.h"
#include "trend/trd_layout.h"
#include "trend/trd_reader.h"

namespace vantrel::test {

std::vector<uint8_t> ReadBytes(const ScratchDataFolder& folder, const std::string& relative) {
    const std::string text = folder.Read(relative);
    return {text.begin(), text.end()};
}

void WriteBytes(const ScratchDataFolder& folder, const std::string& relative,
                const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder.Path() + relative;
    // Creating the parent folders first lets a test write nested paths that do not exist yet, such
    // as a file below TREND.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> TrendFiles(const ScratchDataFolder& folder) {
    // Listed paths are relative to the parent path of folder.Path(), and sorting makes the order
    // independent of directory iteration.
    const std::filesystem::path root = std::filesystem::path(folder.Path()).parent_path();
    std::vector<std::string> files;
    if (!std::filesystem::exists(root / "TREND")) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "TREND")) {
        if (entry.is_regular_file()) {
            files.push_back(std::filesystem::relative(entry.path(), root).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TickRecord TickAt(int64_t ms) {
    using namespace std::chrono;
    // floor rather than truncation keeps negative times on the right day. For example, 90061001 ms
    // gives 1970-01-02 01:01:01.001, and its weekday c_encoding is 5. The fields are computed from
    // sys_time with no time zone applied.
    const sys_time<milliseconds> time{milliseconds(ms)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    TickRecord tick;
    tick.year = static_cast<uint16_t>(static_cast<int>(date.year()));
    tick.month = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    tick.day = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
    tick.hour = static_cast<uint16_t>(clock.hours().count());
    tick.minute = static_cast<uint16_t>(clock.minutes().count());
    tick.second = static_cast<uint16_t>(clock.seconds().count());
    tick.millisecond = static_cast<uint16_t>(clock.subseconds().count());
    tick.weekday = static_cast<uint16_t>(weekday(day).c_encoding());
    tick.timeValue = ms;
    return tick;
}

int64_t MsOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    using namespace std::chrono;
    const sys_days date = std::chrono::year{year} / month / day;
    // This is the inverse of TickAt: MsOf(1970,1,2,1,1,1,1) is 86400000 + 3661000 + 1 = 90061001.
    // Only the multiplication by 1000LL is done in 64 bits.
    return duration_cast<milliseconds>(date.time_since_epoch()).count() +
           ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
}

RecorderSettings TrendSettings() {
    RecorderSettings settings;
    SetDefaults(settings);
    // The check values are computed after the defaults are set, so they match the final field
    // values. Publish repeats this step after each change.
    ComputeCheckValues(settings);
    return settings;
}

TrendDriver::TrendDriver(int64_t startMs, uint32_t firstId)
    : trend(firstId), settings(TrendSettings()), nowMs(startMs) {
    // Both pointers refer to this driver's own members. Changing settings or sample in place is
    // therefore seen by the next record.
    sample.settings = &settings;
    sample.fresh.fill(1);
    record.settings = &settings;
    record.sample = &sample;
}

void TrendDriver::Step(uint8_t trigger) {
    sample.tick = TickAt(nowMs);
    record.trigger = trigger;
    for (int i = 0; i < kAiCount; ++i) {
        // The value is the tick index modulo 10000. At tick 12345, aiPercent is 2345 and ai is
        // 23.45, so every input rises by one step per tick and wraps around.
        record.aiPercent[i] = static_cast<double>((nowMs / kTickMs) % 10000);
        record.ai[i] = record.aiPercent[i] / 100.0;
    }
    trend.OnRecord(record);
    // Time advances only after the record is handed over, so the first record carries startMs.
    nowMs += stepMs;
}

void TrendDriver::Run(int64_t count, uint8_t trigger) {
    for (int64_t i = 0; i < count; ++i) {
        Step(trigger);
    }
}

void TrendDriver::RunUntil(int64_t ms, uint8_t trigger) {
    // Stops at the first time that is at least ms. stepMs must be positive, or the loop never
    // ends.
    while (nowMs < ms) {
        Step(trigger);
    }
}

void TrendDriver::Publish(const RecorderSettings& next) {
    settings = next;
    ComputeCheckValues(settings);
}

StoredFile ReadStored(const std::string& relative) {
    StoredFile stored;
    CStorage in;
    if (!in.Open(relative, CStorage::kRead)) {
        // On an open or read failure, the result keeps 0 samples and a default first tick.
        return stored;
    }
    TrdStorageSource source(in);
    TrdImage image;
    if (ReadTrdImage(source, image) != TrdError::None) {
        return stored;
    }
    stored.samples = image.sampleNum;
    if (image.sampleNum > 0) {
        // Stamp fields 0 to 6 of the first line map, in order, to year through millisecond. The
        // weekday and timeValue fields stay at their defaults.
        const trd::Stamp stamp = trd::GetStamp(image.Line(0), 0);
        stored.first.year = stamp.fields[0];
        stored.first.month = stamp.fields[1];
        stored.first.day = stamp.fields[2];
        stored.first.hour = stamp.fields[3];
        stored.first.minute = stamp.fields[4];
        stored.first.second = stamp.fields[5];
        stored.first.millisecond = stamp.fields[6];
    }
    return stored;
}

}  // namespace vantrel::test
