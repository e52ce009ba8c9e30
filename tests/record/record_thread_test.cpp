/*
 * Tests the record thread CRecord and its bounded queue CRecordQueue. Samples are handed over as
 * SampleEntry pointers through Enqueue, and a background thread passes each one to every worker's
 * OnRecord. The first sample only initialises the thread. On destruction, CRecord stops the
 * workers in list order before destroying them. GateWorker blocks that thread so a test can fill
 * the queue in a known state. TimesWorker records each sample's time, so a test can see which
 * samples got through and in what order. The log file and a recording I/O object's writes show how
 * overflow is handled and which I/O object a queued sample writes through.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../storage/storage_fixture.h"
#include "io/io_demo.h"
#include "pipeline_fixture.h"
#include "record/record.h"
#include "record/record_queue.h"
#include "sample/sample_entry.h"
#include "storage/data_folder.h"

namespace vantrel::test {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Long enough for any sanitizer build; a correct run never waits this long.
constexpr auto kPatience = 60s;

// Holds the record thread inside OnRecord until opened, so samples pile up in the queue.
class GateWorker : public CRecordWorker {
  public:
    // Sets entered_ and wakes waiters before waiting, so WaitEntered returns as soon as the record
    // thread is inside. The thread then stays blocked here until Open sets open_ under the same
    // mutex.
    void OnRecord(const RecordData&) override {
        std::unique_lock<std::mutex> guard(lock_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(guard, [this] { return open_; });
    }
    // Returns false if the record thread has not reached OnRecord within kPatience, so a test
    // fails instead of hanging.
    bool WaitEntered() {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kPatience, [this] { return entered_; });
    }
    // Setting the flag under the lock before notifying means OnRecord's predicate sees it either
    // before sleeping or on this notification, so no wake-up is lost.
    void Open() {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Remembers the time of every record and the order of the calls it receives.
class TimesWorker : public CRecordWorker {
  public:
    TimesWorker(std::vector<std::string>* calls, std::string name)
        : calls_(calls), name_(std::move(name)) {}
    // Runs on the record thread; the lock guards times_ against the test thread reading it through
    // WaitFor and Times.
    void OnRecord(const RecordData& record) override {
        std::lock_guard<std::mutex> guard(lock_);
        times_.push_back(record.sample->tick.timeValue);
        changed_.notify_all();
    }
    // calls_ is shared by every TimesWorker of a test, so the interleaving of stop and destroyed
    // entries across workers can be checked.
    void OnStop() override { calls_->push_back(name_ + " stop"); }
    ~TimesWorker() override { calls_->push_back(name_ + " destroyed"); }

    // Waits until the latest recorded time equals time. Since entry times grow with their index,
    // this means the last enqueued sample has reached this worker.
    bool WaitFor(int64_t time) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kPatience,
                                 [&] { return !times_.empty() && times_.back() == time; });
    }
    // Returns a copy, so the caller reads it without holding the lock.
    std::vector<int64_t> Times() {
        std::lock_guard<std::mutex> guard(lock_);
        return times_;
    }

  private:
    std::vector<std::string>* calls_;
    std::string name_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int64_t> times_;
};

class RecordThreadTest : public StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        settings_ = MakeSettings();
    }
    // Entry i gets time i*100, for example entries 0, 1 and 2 at 0, 100 and 200, so a recorded
    // time identifies which entry reached the worker.
    std::vector<SampleEntry> MakeEntries(std::size_t count, const std::shared_ptr<CIo>& io) {
        std::vector<SampleEntry> entries(count);
        for (std::size_t i = 0; i < count; ++i) {
            entries[i].io = io;
            entries[i].settings = settings_.get();
            entries[i].tick.timeValue = static_cast<int64_t>(i) * 100;
        }
        return entries;
    }
    // Counts the log lines that end with a space followed by text, so a message matches whatever
    // prefix the line carries.
    int LogLines(const std::string& text) {
        std::istringstream log(ReadText(DataPath("Log.txt")));
        int count = 0;
        for (std::string line; std::getline(log, line);) {
            count += line.ends_with(" " + text) ? 1 : 0;
        }
        return count;
    }

    // A record thread with a gate and a times worker, given the first two entries: the first
    // only initialises, the second then holds the thread in the gate and later samples queue up.
    std::unique_ptr<CRecord> GatedRecord(std::vector<SampleEntry>& entries) {
        RecordWorkerList workers;
        auto gate = std::make_unique<GateWorker>();
        auto times = std::make_unique<TimesWorker>(&calls_, "times");
        // The raw pointers are taken before the unique_ptrs move into the list. They stay valid
        // only as long as the returned record owns the workers.
        gate_ = gate.get();
        times_ = times.get();
        workers.push_back(std::move(gate));
        workers.push_back(std::move(times));
        auto record = std::make_unique<CRecord>(std::move(workers));
        record->Enqueue(&entries[0]);
        record->Enqueue(&entries[1]);
        return record;
    }

    std::unique_ptr<RecorderSettings> settings_;
    std::vector<std::string> calls_;
    GateWorker* gate_ = nullptr;  // owned by the record of GatedRecord
    TimesWorker* times_ = nullptr;
};

// With a limit of 3, pushing a fourth entry returns entries[0], the oldest, as the dropped one.
// Popping once frees a slot, so pushing entries[4] drops nothing, and the pops then return entries
// 2, 3 and 4 in order. Pop with 0ms returns nullptr on an empty queue instead of waiting.
TEST(RecordQueue, FirstInFirstOutAndDropsTheOldestWhenFull) {
    std::vector<SampleEntry> entries(5);
    CRecordQueue queue(3);
    EXPECT_EQ(queue.Pop(0ms), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(queue.Push(&entries[i]), nullptr);
    }
    EXPECT_EQ(queue.Push(&entries[3]), &entries[0]);
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Pop(0ms), &entries[1]);
    EXPECT_EQ(queue.Push(&entries[4]), nullptr);
    EXPECT_EQ(queue.Pop(0ms), &entries[2]);
    EXPECT_EQ(queue.Pop(0ms), &entries[3]);
    EXPECT_EQ(queue.Pop(0ms), &entries[4]);
    EXPECT_EQ(queue.Pop(0ms), nullptr);
}

// No sample is ever enqueued. Leaving the block still calls OnStop on each worker in list order,
// and only after that are the workers destroyed, also in list order.
TEST_F(RecordThreadTest, StopBeforeAnySampleEndsAndStopsWorkersInOrder) {
    {
        RecordWorkerList workers;
        workers.push_back(std::make_unique<TimesWorker>(&calls_, "trend"));
        workers.push_back(std::make_unique<TimesWorker>(&calls_, "report"));
        CRecord record(std::move(workers));
    }
    EXPECT_THAT(calls_,
                ElementsAre("trend stop", "report stop", "trend destroyed", "report destroyed"));
}

TEST_F(RecordThreadTest, OverflowDropsTheOldestSampleAndLogsOnce) {
    auto io = std::make_shared<RecordingIo>(*settings_);
    // The first sample only initialises; the second holds the thread in the gate while the
    // queue fills up to its limit, and one more drops the oldest waiting sample.
    auto entries = MakeEntries(kRecordQueueLimit + 3, io);
    auto record = GatedRecord(entries);
    // Once the gate is entered, entry 1 is held in the workers, and entries 2 onward can only wait
    // in the queue.
    ASSERT_TRUE(gate_->WaitEntered());
    // Enqueues entries 2 through kRecordQueueLimit+1, exactly kRecordQueueLimit of them, which
    // fills the queue without overflow.
    for (std::size_t i = 2; i < kRecordQueueLimit + 2; ++i) {
        record->Enqueue(&entries[i]);
    }
    EXPECT_EQ(record->Queued(), kRecordQueueLimit);
    EXPECT_EQ(LogLines("Record Overflow"), 0);
    // This entry overflows the queue: its size stays at the limit, entry 2 is dropped, and one
    // overflow line is logged.
    record->Enqueue(&entries[kRecordQueueLimit + 2]);
    EXPECT_EQ(record->Queued(), kRecordQueueLimit);
    EXPECT_EQ(LogLines("Record Overflow"), 1);

    gate_->Open();
    ASSERT_TRUE(times_->WaitFor(entries.back().tick.timeValue));
    const auto seen = times_->Times();
    record.reset();  // the outputs of the last sample follow its record
    // The workers saw entry 1 and entries 3 through kRecordQueueLimit+2, which is
    // kRecordQueueLimit+1 records.
    ASSERT_EQ(seen.size(), kRecordQueueLimit + 1);
    EXPECT_EQ(seen[0], entries[1].tick.timeValue);
    EXPECT_EQ(seen[1], entries[3].tick.timeValue);  // entry 2 was dropped
    // The recording I/O received one write for each record the workers saw.
    EXPECT_EQ(io->Writes().size(), kRecordQueueLimit + 1);
}

TEST_F(RecordThreadTest, QueuedSamplesWriteThroughTheReplacedIoObject) {
    auto oldIo = std::make_shared<RecordingIo>(*settings_);
    auto newIo = std::make_shared<RecordingIo>(*settings_);
    std::weak_ptr<RecordingIo> oldAlive = oldIo;
    // With DO 1 inverted, every write through the old object is expected to carry the levels {0,
    // 1}.
    settings_->CFG_DO[1].INVERT = OnOff::Enable;
    ComputeCheckValues(*settings_);
    auto entries = MakeEntries(8, oldIo);
    // Entries 0 to 4 refer to the old I/O object and entries 5 to 7 to the new one.
    for (std::size_t i = 5; i < entries.size(); ++i) {
        entries[i].io = newIo;
    }
    auto record = GatedRecord(entries);
    ASSERT_TRUE(gate_->WaitEntered());
    for (std::size_t i = 2; i < 5; ++i) {
        record->Enqueue(&entries[i]);
    }
    // The engine replaces its I/O object: it stops the old one and lets go of it.
    oldIo->Stop();
    oldIo.reset();
    for (std::size_t i = 5; i < entries.size(); ++i) {
        record->Enqueue(&entries[i]);
    }
    // The queued entries 2 to 4 still hold shared_ptrs to the old object, so it stays alive after
    // the test releases its own reference.
    ASSERT_FALSE(oldAlive.expired());
    gate_->Open();
    ASSERT_TRUE(times_->WaitFor(entries.back().tick.timeValue));
    record.reset();  // the outputs of the last sample follow its record

    using Levels = std::array<int16_t, 2>;
    const auto oldWrites = oldAlive.lock()->Writes();
    // Entry 0 only initialises, so the old object was written by entries 1 to 4 and the new one by
    // entries 5 to 7.
    EXPECT_EQ(oldWrites.size(), 4u);  // samples 1..4
    EXPECT_THAT(oldWrites, ::testing::Each(Levels{0, 1}));
    EXPECT_EQ(newIo->Writes().size(), 3u);
    // After record.reset, only the entries still referred to the old object, so clearing them
    // frees it.
    entries.clear();
    EXPECT_TRUE(oldAlive.expired());
}

TEST_F(RecordThreadTest, DemoUnitSamplesFlowToTheWorkers) {
    // In demo mode, each entry's inputs come from CIoDEMO::ReadInputs instead of a real unit.
    settings_->CFG_TYPE.COMM = CommType::Demo;
    settings_->ALARM.AI[0].NUM = 5;
    ComputeCheckValues(*settings_);
    auto demo = std::make_shared<CIoDEMO>(*settings_);
    std::vector<SampleEntry> entries(30);
    RecordWorkerList workers;
    auto times = std::make_unique<TimesWorker>(&calls_, "times");
    TimesWorker* timesPtr = times.get();
    workers.push_back(std::move(times));
    CRecord record(std::move(workers));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SampleEntry& entry = entries[i];
        std::this_thread::sleep_for(5ms);
        demo->ReadInputs(entry.fresh, entry.ai, entry.di);
        entry.io = demo;
        entry.settings = settings_.get();
        entry.tick.timeValue = static_cast<int64_t>(i) * 100;
        record.Enqueue(&entry);
    }
    ASSERT_TRUE(timesPtr->WaitFor(entries.back().tick.timeValue));
    // Every entry except the first reaches the worker, because the first only initialises: 29 of
    // the 30.
    EXPECT_EQ(timesPtr->Times().size(), entries.size() - 1);
    demo->Stop();
}

}  // namespace
}  // namespace vantrel::test
