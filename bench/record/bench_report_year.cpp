// A simulated year at one report sample per second through the report worker, with every
// state, CSV and JSON file written as in operation.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/recorder_settings.h"
#include "record/record_data.h"
#include "report/record_report.h"
#include "sample/civil_time.h"
#include "sample/sample_entry.h"
#include "storage/data_folder.h"

namespace vantrel {
namespace {

// One record per simulated second for 365 days, all pushed through a single worker in one
// iteration.
constexpr int64_t kYearSeconds = 365 * kSecondsPerDay;

// Bytes this process has handed to write() so far (the "wchar" line of /proc/self/io).
int64_t BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    // Each line of /proc/self/io is a name ending in ':' followed by a number, so pairs are read
    // until wchar turns up. The result is -1 if it never does.
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return -1;
}

// Counts only regular files, at every depth, and sums their sizes; folders add nothing.
void FolderContents(const std::filesystem::path& folder, int64_t& files, int64_t& bytes) {
    files = 0;
    bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            ++files;
            bytes += static_cast<int64_t>(entry.file_size());
        }
    }
}

void BM_ReportYear(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    // Set before the worker is built and fed, so the files it writes go under the scratch folder.
    SetDataFolder(folder);
    int64_t written = 0;
    for (auto _ : state) {
        RecorderSettings settings;
        SetDefaults(settings);
        ComputeCheckValues(settings);
        SampleEntry sample;
        sample.settings = &settings;
        sample.fresh.fill(1);
        RecordData record;
        record.settings = &settings;
        record.sample = &sample;
        CRecordReport worker(UiLanguage::Japanese);

        CalendarTime start;
        start.year = 2023;
        start.second = 1;
        const int64_t first = SecondsFromCalendar(start);
        const int64_t before = BytesWritten();
        for (int64_t s = 0; s < kYearSeconds; ++s) {
            TickRecord& tick = sample.tick;
            // The calendar fields and timeValue come from the same second, with timeValue in
            // milliseconds.
            SetCalendar(tick, CalendarFromSeconds(first + s));
            tick.timeValue = (first + s) * 1000;
            for (int i = 0; i < kAiCount; ++i) {
                // A sawtooth from -20.0 to 79.95 in steps of 0.05 with a 2,000 s period, channel i
                // running 37 s ahead. At s = 0, channel 1 reads -18.15.
                record.ai[i] = static_cast<double>((s + 37 * i) % 2000) * 0.05 - 20.0;
            }
            worker.OnRecord(record);
        }
        // OnStop comes before the second reading, so what it writes at the end is counted too.
        worker.OnStop();
        written = BytesWritten() - before;
    }
    int64_t files = 0;
    int64_t kept = 0;
    // Measured after the loop. bytes_kept is what stays on disk, set beside the bytes handed to
    // write() along the way.
    FolderContents(folder, files, kept);
    state.counters["records"] = static_cast<double>(kYearSeconds);
    state.counters["bytes_written"] = static_cast<double>(written);
    state.counters["files_kept"] = static_cast<double>(files);
    state.counters["bytes_kept"] = static_cast<double>(kept);
    // The error_code overload keeps a failed cleanup from throwing out of the benchmark.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_ReportYear)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
