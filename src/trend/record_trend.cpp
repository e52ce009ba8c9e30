#include "trend/record_trend.h"

#include <cstring>

#include "sample/sample_entry.h"
#include "storage/trace.h"
#include "trend/trend_channels.h"
#include "trend/trend_instants.h"

namespace vantrel {

std::string_view to_string(RecordingMode mode) {
    switch (mode) {
        case RecordingMode::Start:
            return "start";
        case RecordingMode::Trig:
            return "trig";
        case RecordingMode::Stop:
            break;
    }
    return "stop";
}

std::string_view to_string(TriggerState state) {
    switch (state) {
        case TriggerState::Trigger:
            return "trigger";
        case TriggerState::Post:
            return "post";
        case TriggerState::Pre:
            break;
    }
    return "pre";
}

CRecordTrend::CRecordTrend() = default;

CRecordTrend::CRecordTrend(uint32_t firstId) : buffer(firstId) {}

CRecordTrend::~CRecordTrend() = default;

CRecordTrend::View::View(CRecordTrend& trend) : trend_(trend) {
    trend_.lock.lock();
}

CRecordTrend::View::~View() {
    trend_.lock.unlock();
}

// The start mode setting names the recording mode it starts in, value for value.
static_assert(static_cast<int32_t>(AutoStart::Stop) == static_cast<int32_t>(RecordingMode::Stop) &&
              static_cast<int32_t>(AutoStart::Start) ==
                  static_cast<int32_t>(RecordingMode::Start) &&
              static_cast<int32_t>(AutoStart::Trig) == static_cast<int32_t>(RecordingMode::Trig));

void CRecordTrend::OnStart() {
    MutexLock guard(lock);
    if (settings) {
        recMode = static_cast<RecordingMode>(settings->CFG_REC.ASTART);
    }
}

void CRecordTrend::OnStop() {
    MutexLock guard(lock);
    FlushPending();
    WriteTrendFile(settings);
    files.Finish();
}

void CRecordTrend::OnRecord(const RecordData& record) {
    if (record.settings == nullptr || record.sample == nullptr) {
        return;
    }
    MutexLock guard(lock);
    current = {record.ai, record.aiPercent, record.di, record.oi, record.doState, record.zone};
    haveCurrent = true;

    CheckConfiguration(record);
    if (configHold > 0) {
        previousTrigger = record.trigger;
        return;
    }

    const SampleEntry& sample = *record.sample;
    unitsFresh = 1;
    for (uint8_t fresh : sample.fresh) {
        unitsFresh = static_cast<uint8_t>(unitsFresh & (fresh != 0 ? 1 : 0));
    }
    lastTick = sample.tick;

    for (const RecordEvent& event : record.events) {
        recentEvents.push_back(TrendEvent{event.message, event.color,
                                          static_cast<int32_t>(event.kind), event.channel,
                                          sample.tick});
    }
    while (recentEvents.size() > kRecentEvents) {
        recentEvents.pop_front();
    }

    UpdateMonitor(record);
    const bool store = IsStoringInstant(settings->CFG_REC.SPEED, sample.tick);
    if (store) {
        files.Retry();
    }

    if (recMode != lastMode) {
        FlushPending();
        WriteTrendFile(settings);
        if (recMode == RecordingMode::Start) {
            buffer.SetLimit(PenDataBuffer::kDefaultLimit);
        } else if (recMode == RecordingMode::Trig) {
            buffer.SetLimit(settings->CFG_REC.PRE);
        }
        trigState = TriggerState::Pre;
        postCount = 0;
        previousTrigger = record.trigger;
    } else if (recMode != RecordingMode::Stop && store) {
        auto block = FillBlock(record);
        const bool trig = settings->CFG_REC.TRIG_MODE == TriggerMode::Edge
                              ? record.trigger != 0 && previousTrigger == 0
                              : record.trigger != 0;
        if (recMode == RecordingMode::Start) {
            StoreNormal(std::move(block));
        } else if (recMode == RecordingMode::Trig) {
            StoreTrigger(std::move(block), trig);
        }
        previousTrigger = record.trigger;
        lastMode = recMode;
        return;
    }

    if (recMode != RecordingMode::Stop) {
        AppendEvents(record, pendingEvents, PenDataBuffer::kMaxEvents, sample.tick);
    } else {
        previousTrigger = record.trigger;
    }
    lastMode = recMode;
}

void CRecordTrend::CheckConfiguration(const RecordData& record) {
    const RecorderSettings& incoming = *record.settings;
    if (!settings || incoming.check.checkTrend != settings->check.checkTrend) {
        Trace("UpdateConfig\n");
        configHold = kConfigHoldRecords;
        FlushPending();
        WriteTrendFile(settings);
    }
    if (configHold > 0) {
        --configHold;
        buffer.Clear();
        trigState = TriggerState::Pre;
        postCount = 0;
    }
    // The check values cover every section, so equal values mean an equal copy. A new copy
    // leaves the old one to recordings that still wait to be written.
    if (!settings || std::memcmp(&settings->check, &incoming.check, sizeof incoming.check) != 0) {
        settings = std::make_shared<const RecorderSettings>(incoming);
    }
}

void CRecordTrend::UpdateMonitor(const RecordData& record) {
    monitor.tick = record.sample->tick;
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenReading reading = ReadPen(*settings, pen, record);
        if (reading.active) {
            monitor.pens[pen] = reading.value;
        }
        monitor.barColor[pen] = reading.barColor;
    }
}

std::unique_ptr<PenData> CRecordTrend::FillBlock(const RecordData& record) {
    auto block = std::make_unique<PenData>();
    block->tick = record.sample->tick;
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenReading reading = ReadPen(*settings, pen, record);
        block->pens[pen] = reading.active ? reading.value : PenValue{};
    }
    block->events = std::move(pendingEvents);
    pendingEvents.clear();
    AppendEvents(record, block->events, PenDataBuffer::kMaxEvents, block->tick);
    return block;
}

void CRecordTrend::AppendEvents(const RecordData& record, std::vector<TrendEvent>& to, size_t limit,
                                const TickRecord& tick) const {
    // More events than the buffer's budget could never be stored, and the budget keeps the
    // oldest ones; holding more would only let a flapping input grow memory between instants.
    for (const RecordEvent& event : record.events) {
        if (to.size() >= limit) {
            break;
        }
        to.push_back(TrendEvent{event.message, event.color, static_cast<int32_t>(event.kind),
                                event.channel, tick});
    }
}

void CRecordTrend::StoreNormal(std::unique_ptr<PenData> block) {
    const RecSettings& rec = settings->CFG_REC;
    bool divide = buffer.Size() >= PenDataBuffer::kDefaultLimit;
    if (rec.MODE == DivisionMode::Samples) {
        divide = divide || buffer.Size() >= rec.SAMPLES;
    } else if (rec.MODE == DivisionMode::Time) {
        divide = divide || IsDivisionInstant(*settings, block->tick);
    }
    if (divide) {
        WriteTrendFile(settings);
    }
    buffer.Push(std::move(block));
}

void CRecordTrend::StoreTrigger(std::unique_ptr<PenData> block, bool trig) {
    const RecSettings& rec = settings->CFG_REC;
    if (trigState == TriggerState::Pre) {
        postCount = 0;
        if (!trig) {
            buffer.SetLimit(rec.PRE);
            buffer.Push(std::move(block));
            return;
        }
        buffer.SetLimit(PenDataBuffer::kDefaultLimit);
        trigState = TriggerState::Trigger;
    }
    if (trigState == TriggerState::Trigger) {
        buffer.SetLimit(PenDataBuffer::kDefaultLimit);
        postCount = 0;
        if (trig) {
            buffer.Push(std::move(block));
            if (buffer.Size() >= PenDataBuffer::kDefaultLimit) {
                WriteTrendFile(settings);
            }
            return;
        }
        trigState = TriggerState::Post;
    }
    buffer.Push(std::move(block));
    bool fullWrite = false;
    if (buffer.Size() >= PenDataBuffer::kDefaultLimit) {
        WriteTrendFile(settings);
        fullWrite = true;
    }
    if (trig) {
        trigState = TriggerState::Trigger;
        return;
    }
    ++postCount;
    if (postCount >= static_cast<int32_t>(rec.PST) && !fullWrite) {
        WriteTrendFile(settings);
        postCount = 0;
        trigState = TriggerState::Pre;
    }
}

void CRecordTrend::WriteTrendFile(const std::shared_ptr<const RecorderSettings>& with) {
    // Every completed file is written, however close to the previous one: the oldest block's
    // tick names it, so two files never share a name.
    if (with == nullptr) {
        buffer.Clear();
        return;
    }
    files.Write(with, buffer.Take());
}

void CRecordTrend::FlushPending() {
    buffer.FlushPending(pendingEvents);
    pendingEvents.clear();
}

}  // namespace vantrel
