#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "api/device_api.h"
#include "engine/clock_source.h"
#include "record/record_worker.h"
#include "sample/sample_entry.h"
#include "storage/thread_annotations.h"
#include "web/web.h"

namespace vantrel {

class CConfigBase;
class CRecord;
class CRtc;

struct SamplingOptions {
    WebOptions web;
    // The record workers; empty: the standard trend and report workers with their web routes.
    std::function<RecordWorkerList()> makeWorkers;
    // Broker URL that overrides publish.conf and turns publishing on; empty: the file decides.
    std::string publishUrl;
};

// The engine: its thread turns every clock tick into a sample, hands it to the record thread,
// replaces the I/O object when the connection settings change and restarts the web server when
// its port changes. It owns the clock, the sample ring, the I/O object, the web route table,
// the record dispatcher and the web server.
class CSampling : public CDeviceAccess {
  public:
    static constexpr int32_t kSampleRingSize = 180000;  // five hours at one sample per 100 ms
    static constexpr int kWarmUpSamples = 10;
    static constexpr int32_t kHandOverPauseMs = 10;
    // Device requests wait at most this many polls of this length (about 10 s).
    static constexpr int kRequestPolls = 100;
    static constexpr int32_t kRequestPollMs = 100;

    // Starts the engine thread; returns at once.
    CSampling(CConfigBase& config, CClockSource& clock, SamplingOptions options = {});
    CSampling(const CSampling&) = delete;
    CSampling& operator=(const CSampling&) = delete;
    // Stops everything the engine owns, in order; blocks until the engine thread has ended.
    ~CSampling() override;

    // Device requests of the settings dialogs (run on the caller's thread, up to about 10 s).
    bool ReadAdjustment(int32_t channel, int16_t& offset, int16_t& gain) override;
    bool WriteAdjustment(int32_t channel, int16_t offset, int16_t gain) override;
    bool ReadLanConfig(std::span<uint8_t, kLanConfigBytes> block) override;
    bool WriteUnitRegisters(int32_t address, std::span<const uint8_t> data);
    bool WriteLanConfig(std::span<const uint8_t, kLanConfigBytes> block) override;

    // Advisory state for menus: the current I/O object (null before the engine created it or
    // while it is replaced) and whether it is being replaced.
    std::shared_ptr<CIo> Io() const override;
    bool Swapping() const override { return swapping_ != 0; }
    // 1 running, 0 stop requested, -1 the engine thread has ended.
    int32_t Running() const { return running_; }
    // Web server restarts started after a port change, and whether one was still under way
    // (its server settling) when the engine thread last looked.
    int32_t WebRestarts() const { return webRestarts_; }
    bool WebRestarting() const { return webRestarting_ != 0; }
    // Samples handed on so far: a count that stops when the engine is stuck, for a watchdog.
    int64_t Ticks() const { return ticks_; }
    // The port the web server listened on when the engine thread last looked; 0 when it does not
    // listen.
    int32_t WebPort() const { return webPort_; }
    // Why the web server cannot listen on its port while it tries again; empty otherwise.
    std::string WebListenFailure() const EXCLUDES(webLock_);

  private:
    void Run();
    void HandOn(SampleEntry& entry, const std::shared_ptr<CIo>& io,
                const RecorderSettings* settings, CRecord& record);
    void PublishIo(std::shared_ptr<CIo> io);
    void NoteWebListenFailure(std::string failure) EXCLUDES(webLock_);
    bool AwaitRequest(CIo& io, int32_t channel);
    bool RequestRegisters(int32_t operation, const RequestBuffer& buffer, int32_t address,
                          int32_t byteCount);

    CConfigBase& config_;
    CClockSource& clock_;
    const SamplingOptions options_;
    std::unique_ptr<SampleEntry[]> samples_;
    int32_t sampleIndex_ = 0;  // next ring slot; engine thread only
    std::atomic<int32_t> running_{1};
    std::atomic<uint8_t> swapping_{0};
    std::atomic<int32_t> webRestarts_{0};
    std::atomic<int32_t> webRestarting_{0};
    std::atomic<int64_t> ticks_{0};
    std::atomic<int32_t> webPort_{0};
    mutable Mutex webLock_;
    std::string webListenFailure_ GUARDED_BY(webLock_);
    mutable Mutex ioLock_;
    // The engine thread's I/O object as the dialogs' thread sees it.
    std::shared_ptr<CIo> io_ GUARDED_BY(ioLock_);
    std::thread thread_;
};

// Whether the connection part differs between two settings records, so that the I/O object
// must be replaced. LAN time-outs are read on every wait and take no part.
bool IoPartChanged(const RecorderSettings& before, const RecorderSettings& after);

}  // namespace vantrel
