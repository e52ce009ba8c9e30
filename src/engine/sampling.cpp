/*
 * Runs the engine thread that turns clock ticks into samples. The constructor starts Run, which
 * builds the clock, the I/O object, the web route table, the record dispatcher and the web server,
 * then loops: it fetches each tick from the clock's mailbox into the next sample ring slot and
 * hands it to the record dispatcher. Between ticks it restarts the web server when the configured
 * port changes, and replaces the I/O object when the connection part of the settings changes,
 * publishing it under ioLock_ for the dialogs' thread. The destructor requests a stop and joins,
 * and Run tears everything down in reverse order of creation.
 */
#include "engine/sampling.h"

#include "api/language_api.h"
#include "api/settings_api.h"
#include "api/settings_schema_api.h"
#include "config/config_base.h"
#include "engine/record_workers.h"
#include "engine/rtc.h"
#include "io/create_io.h"
#include "record/record.h"
#include "storage/temp_files.h"
#include "storage/trace.h"
#include "web/ramfile.h"

namespace vantrel {

// Only the check field of the connection type now in use counts: with the same Usb type before and
// after, a changed checkLan returns false.
bool IoPartChanged(const RecorderSettings& before, const RecorderSettings& after) {
    if (before.CFG_TYPE.COMM != after.CFG_TYPE.COMM) {
        return true;
    }
    if (after.CFG_TYPE.COMM == CommType::Usb) {
        return before.check.checkCom != after.check.checkCom;
    }
    return before.check.checkLan != after.check.checkLan;
}

// thread_ is the last member declared, so every other member is initialised before Run starts on
// it.
CSampling::CSampling(CConfigBase& config, CClockSource& clock, SamplingOptions options)
    : config_(config),
      clock_(clock),
      options_(std::move(options)),
      samples_(std::make_unique<SampleEntry[]>(kSampleRingSize)),
      thread_([this] { Run(); }) {}

// A zero running_ ends Run's loop after its current pass; join then waits for the whole teardown.
CSampling::~CSampling() {
    running_ = 0;
    thread_.join();
}

std::shared_ptr<CIo> CSampling::Io() const {
    MutexLock hold(ioLock_);
    return io_;
}

std::string CSampling::WebListenFailure() const {
    MutexLock guard(webLock_);
    return webListenFailure_;
}

void CSampling::NoteWebListenFailure(std::string failure) {
    MutexLock guard(webLock_);
    if (failure != webListenFailure_)
        webListenFailure_ = std::move(failure);
}

void CSampling::PublishIo(std::shared_ptr<CIo> io) {
    MutexLock hold(ioLock_);
    io_ = std::move(io);
}

// Fills the ring slot with inputs read now and the settings in force, queues it for the record
// thread, pauses, then advances the ring index with wrap-around (kSampleRingSize - 1 becomes 0)
// and counts the sample for Ticks.
void CSampling::HandOn(SampleEntry& entry, const std::shared_ptr<CIo>& io,
                       const RecorderSettings* settings, CRecord& record) {
    entry.io = io;
    entry.io->ReadInputs(entry.fresh, entry.ai, entry.di);
    entry.settings = settings;
    record.Enqueue(&entry);
    clock_.Sleep(kHandOverPauseMs);
    sampleIndex_ = (sampleIndex_ + 1) % kSampleRingSize;
    ++ticks_;
}

void CSampling::Run() {
    // Before the workers write anything: a recorder that was killed in the middle of a write
    // left its temporary file behind.
    RemoveStaleTempFiles();
    // The clock thread starts here, so ticks begin queueing in the mailbox while the rest is still
    // being built.
    auto rtc = std::make_unique<CRtc>(clock_);
    const RecorderSettings* settings = config_.Current();
    // The engine thread's own reference; io_ only lends it to the dialogs' thread.
    std::shared_ptr<CIo> io = CreateIo(*settings, config_);
    PublishIo(io);
    auto routes = std::make_unique<CRamfile>();
    RegisterSettingsApi(*routes, config_);
    RegisterLanguageApi(*routes);
    RegisterSettingsSchemaApi(*routes);
    RegisterDeviceApi(*routes, *this);
    // The zone bias is read once, at start, for the standard workers.
    int32_t biasMinutes = 0;
    clock_.ReadZone(biasMinutes);
    auto record = std::make_unique<CRecord>(
        options_.makeWorkers ? options_.makeWorkers()
                             : MakeRecordWorkers(*routes, {options_.publishUrl, biasMinutes}));
    auto web = std::make_unique<CWeb>(*routes, config_, options_.web);

    int64_t lastTime = 0;
    // The warm-up samples are handed on without the time-change check, before the web server and
    // the workers start.
    for (int i = 0; i < kWarmUpSamples; ++i) {
        SampleEntry& entry = samples_[sampleIndex_];
        entry.tick = *rtc->Mailbox().Fetch();
        lastTime = entry.tick.timeValue;
        HandOn(entry, io, settings, *record);
    }

    web->Start();  // on the published record's port
    for (const auto& worker : record->Workers()) {
        worker->OnStart();
    }

    while (running_ != 0) {
        SampleEntry& entry = samples_[sampleIndex_];
        entry.tick = *rtc->Mailbox().Fetch();
        const int64_t d = entry.tick.timeValue - lastTime;
        if (d == 0) {
            // The primary clock thread re-made a slot a catch-up thread already delivered.
            continue;
        }
        // Any other step, such as a jump of the wall clock, is traced with its size, and the
        // sample is still handed on.
        if (d != kTickMs) {
            Trace("Time change[%d].\n", static_cast<int>(d));
        }
        lastTime = entry.tick.timeValue;
        HandOn(entry, io, settings, *record);

        const RecorderSettings* next = config_.Current();
        // A restart begins only while none is under way, so a port change seen on several ticks
        // starts a single restart.
        if (web->port != static_cast<int32_t>(next->CFG_WEB.PORT) && web->restartInProgress != 1) {
            web->restartInProgress = 1;
            webRestarting_ = 1;  // before the restart thread can end
            web->StartRestartThread();
            ++webRestarts_;
        }
        webRestarting_ = web->restartInProgress.load();
        webPort_ = web->BoundPort();
        NoteWebListenFailure(web->ListenFailure());
        // The pointer comparison skips the field checks while Current keeps returning the same
        // record.
        if (next != settings && IoPartChanged(*settings, *next)) {
            swapping_ = 1;
            // Samples still queued keep the old object alive; stopping it releases its unit.
            io->Stop();
            // The dialogs' thread sees null while the new object is being created.
            PublishIo(nullptr);
            io = CreateIo(*next, config_);
            PublishIo(io);
            swapping_ = 0;
        }
        // The next pass compares against the record this pass used.
        settings = next;
    }

    // Teardown runs in reverse order of creation, and running_ becomes -1 only after the clock is
    // gone.
    web->Stop();
    webPort_ = 0;
    NoteWebListenFailure({});
    web.reset();
    record.reset();
    routes.reset();
    io->Stop();
    PublishIo(nullptr);
    io.reset();
    rtc.reset();
    running_ = -1;
}

}  // namespace vantrel
