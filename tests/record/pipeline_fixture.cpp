/*
 * Provides the helpers shared by the record pipeline tests. RawOf converts engineering values to
 * raw counts. RecordingIo and CollectingWorker copy outputs and records under a mutex, so test
 * code can read them while other threads write. PipelineTest owns the settings, I/O, processor and
 * worker list, and builds samples 100 time units apart. It passes each sample through
 * CChannelProcessor::Process and returns the last record the worker saw.
 */
#include "pipeline_fixture.h"

#include <algorithm>
#include <cmath>

namespace vantrel::test {

std::unique_ptr<RecorderSettings> MakeSettings() {
    auto settings = MakeDefaultSettings();
    ComputeCheckValues(*settings);
    return settings;
}

int16_t RawOf(double value) {
    // Maps 0..100 linearly onto −25000..25000. For example, 50 gives 0 and 100 gives 25000. lround
    // rounds halves away from zero.
    return static_cast<int16_t>(std::lround(value * 500.0 - 25000.0));
}

void RecordingIo::WriteOutputs(std::span<const int16_t, kDoCount> outputs) {
    std::lock_guard<std::mutex> guard(lock_);
    writes_.push_back({outputs[0], outputs[1]});
}

std::vector<std::array<int16_t, kDoCount>> RecordingIo::Writes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writes_;
}

void CollectingWorker::OnRecord(const RecordData& record) {
    SeenRecord seen;
    // Reads the tick through record.sample, so every record handed in must carry its sample. The
    // fields are copied before the lock is taken, so the lock is held only for the push.
    seen.time = record.sample->tick.timeValue;
    seen.events = record.events;
    seen.zone = record.zone;
    seen.ai = record.ai;
    seen.di = record.di;
    seen.oi = record.oi;
    seen.doState = record.doState;
    seen.trigger = record.trigger;
    seen.resetMask = record.resetMask;
    std::lock_guard<std::mutex> guard(lock_);
    seen_.push_back(std::move(seen));
}

std::vector<SeenRecord> CollectingWorker::Seen() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy, so callers can inspect it while more records are still arriving.
    return seen_;
}

PipelineTest::PipelineTest() : settings_(MakeSettings()) {
    // settings_ is set in the initialiser list, so it already exists when the I/O is built from
    // it. worker_ stays valid because workers_ owns the same object for the fixture's lifetime.
    io_ = std::make_shared<RecordingIo>(*settings_);
    auto collecting = std::make_unique<CollectingWorker>();
    worker_ = collecting.get();
    workers_.push_back(std::move(collecting));
}

SampleEntry& PipelineTest::MakeEntry(std::initializer_list<int16_t> ai, std::array<int16_t, 2> di,
                                     const RecorderSettings* with) {
    // A deque's emplace_back does not move existing elements, so references returned by earlier
    // calls stay valid.
    SampleEntry& entry = entries_.emplace_back();
    entry.io = io_;
    entry.settings = with != nullptr ? with : settings_.get();
    entry.tick.timeValue = nextTime_;
    nextTime_ += 100;
    std::copy(ai.begin(), ai.end(), entry.ai.begin());
    entry.di = di;
    return entry;
}

void PipelineTest::Start() {
    // This first sample takes time 0, so the sample of the first Feed has time 100.
    processor_.Initialise(MakeEntry());
}

SeenRecord PipelineTest::FeedValue(double value, std::array<int16_t, 2> di) {
    return Feed(MakeEntry({RawOf(value)}, di));
}

SeenRecord PipelineTest::Feed(SampleEntry& entry) {
    processor_.Process(entry, workers_);
    const auto seen = worker_->Seen();
    EXPECT_FALSE(seen.empty());
    // If the worker saw nothing, the expectation above fails and an empty SeenRecord comes back
    // instead of undefined access.
    return seen.empty() ? SeenRecord{} : seen.back();
}

void PipelineTest::Republish() {
    // Samples already made keep pointing at the record they were taken with.
    auto next = std::make_unique<RecorderSettings>(*settings_);
    ComputeCheckValues(*next);
    // The old settings are kept alive, not freed, because samples made earlier still hold raw
    // pointers to them.
    retired_.push_back(std::move(settings_));
    settings_ = std::move(next);
}

}  // namespace vantrel::test
