/*
 * Runs the trend worker on each record under lock_. It refreshes the live values, monitor and
 * recent events, and it holds off recording for a while after the trend configuration changes. At
 * each storing instant it builds a block and passes it to the normal or trigger storing path;
 * events arriving between instants wait in pendingEvents_ for the next block. WriteTrendFile hands
 * the buffer with its settings to files_, and it is called before any mode change, configuration
 * change or stop, so each file holds blocks of one mode and one configuration.
 */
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
            // Stop, and any value outside the enumeration, give "stop".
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

CRecordTrend::CRecordTrend(uint32_t firstId) : buffer_(firstId) {}

CRecordTrend::~CRecordTrend() = default;

CRecordTrend::View::View(CRecordTrend& trend) : trend_(trend) {
    trend_.lock_.lock();
}

CRecordTrend::View::~View() {
    trend_.lock_.unlock();
}

// The start mode setting names the recording mode it starts in, value for value.
static_assert(static_cast<int32_t>(AutoStart::Stop) == static_cast<int32_t>(RecordingMode::Stop) &&
              static_cast<int32_t>(AutoStart::Start) ==
                  static_cast<int32_t>(RecordingMode::Start) &&
              static_cast<int32_t>(AutoStart::Trig) == static_cast<int32_t>(RecordingMode::Trig));

void CRecordTrend::OnStart() {
    MutexLock guard(lock_);
    // Before any record there are no settings, so the mode stays as it was.
    if (settings_) {
        recMode_ = static_cast<RecordingMode>(settings_->CFG_REC.ASTART);
    }
}

void CRecordTrend::OnStop() {
    MutexLock guard(lock_);
    FlushPending();
    WriteTrendFile(settings_);
    files_.Finish();
}

void CRecordTrend::OnRecord(const RecordData& record) {
    if (record.settings == nullptr || record.sample == nullptr) {
        return;
    }
    MutexLock guard(lock_);
    current_ = {record.ai, record.aiPercent, record.di, record.oi, record.doState, record.zone};
    haveCurrent_ = true;

    CheckConfiguration(record);
    // During the hold, previousTrigger_ still follows the input, so an edge trigger after the hold
    // compares against a current level.
    if (configHold_ > 0) {
        previousTrigger_ = record.trigger;
        return;
    }

    const SampleEntry& sample = *record.sample;
    unitsFresh_ = 1;
    // unitsFresh_ is 1 only when every unit's fresh flag is set.
    for (uint8_t fresh : sample.fresh) {
        unitsFresh_ = static_cast<uint8_t>(unitsFresh_ & (fresh != 0 ? 1 : 0));
    }
    lastTick_ = sample.tick;

    for (const RecordEvent& event : record.events) {
        recentEvents_.push_back(TrendEvent{event.message, event.color,
                                           static_cast<int32_t>(event.kind), event.channel,
                                           sample.tick});
    }
    while (recentEvents_.size() > kRecentEvents) {
        recentEvents_.pop_front();
    }

    UpdateMonitor(record);
    const bool store = IsStoringInstant(settings_->CFG_REC.SPEED, sample.tick);
    if (store) {
        files_.Retry();
    }

    // A mode change writes out the buffer under the old mode. The changing record stores no block,
    // even at a storing instant, and its events go to pendingEvents_ unless the new mode is Stop.
    // Stop leaves the limit as it is.
    if (recMode_ != lastMode_) {
        FlushPending();
        WriteTrendFile(settings_);
        if (recMode_ == RecordingMode::Start) {
            buffer_.SetLimit(PenDataBuffer::kDefaultLimit);
        } else if (recMode_ == RecordingMode::Trig) {
            buffer_.SetLimit(settings_->CFG_REC.PRE);
        }
        trigState_ = TriggerState::Pre;
        postCount_ = 0;
        previousTrigger_ = record.trigger;
    } else if (recMode_ != RecordingMode::Stop && store) {
        auto block = FillBlock(record);
        // Edge mode fires only on a rise between storing instants: trigger values 0, 1, 1 at three
        // instants fire on the second only, while level mode fires on both 1s. While recording,
        // previousTrigger_ is updated only at storing instants.
        const bool trig = settings_->CFG_REC.TRIG_MODE == TriggerMode::Edge
                              ? record.trigger != 0 && previousTrigger_ == 0
                              : record.trigger != 0;
        if (recMode_ == RecordingMode::Start) {
            StoreNormal(std::move(block));
        } else if (recMode_ == RecordingMode::Trig) {
            StoreTrigger(std::move(block), trig);
        }
        previousTrigger_ = record.trigger;
        lastMode_ = recMode_;
        return;
    }

    if (recMode_ != RecordingMode::Stop) {
        AppendEvents(record, pendingEvents_, PenDataBuffer::kMaxEvents, sample.tick);
    } else {
        previousTrigger_ = record.trigger;
    }
    lastMode_ = recMode_;
}

void CRecordTrend::CheckConfiguration(const RecordData& record) {
    const RecorderSettings& incoming = *record.settings;
    if (!settings_ || incoming.check.checkTrend != settings_->check.checkTrend) {
        Trace("UpdateConfig\n");
        configHold_ = kConfigHoldRecords;
        FlushPending();
        WriteTrendFile(settings_);
    }
    // With kConfigHoldRecords at 10, the changing record and the eight after it return early. The
    // tenth counts down to 0, clears the buffer once more and is recorded.
    if (configHold_ > 0) {
        --configHold_;
        buffer_.Clear();
        trigState_ = TriggerState::Pre;
        postCount_ = 0;
    }
    // The check values cover every section, so equal values mean an equal copy. A new copy
    // leaves the old one to recordings that still wait to be written.
    if (!settings_ || std::memcmp(&settings_->check, &incoming.check, sizeof incoming.check) != 0) {
        // The copy is made after the write above, so the file flushed for a configuration change
        // carries the old settings.
        settings_ = std::make_shared<const RecorderSettings>(incoming);
    }
}

void CRecordTrend::UpdateMonitor(const RecordData& record) {
    monitor_.tick = record.sample->tick;
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenReading reading = ReadPen(*settings_, pen, record);
        // An inactive pen keeps its last monitor value, while its bar colour is always refreshed.
        if (reading.active) {
            monitor_.pens[pen] = reading.value;
        }
        monitor_.barColor[pen] = reading.barColor;
    }
}

std::unique_ptr<PenData> CRecordTrend::FillBlock(const RecordData& record) {
    auto block = std::make_unique<PenData>();
    block->tick = record.sample->tick;
    for (int pen = 0; pen < kPenCount; ++pen) {
        const PenReading reading = ReadPen(*settings_, pen, record);
        block->pens[pen] = reading.active ? reading.value : PenValue{};
    }
    // Pending events come first, then this record's, up to the event budget; clear makes the
    // moved-from vector definitely empty.
    block->events = std::move(pendingEvents_);
    pendingEvents_.clear();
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
    const RecSettings& rec = settings_->CFG_REC;
    // Division is decided before the push, so the block that triggers it starts the next file. For
    // example, with SAMPLES 100, the 101st block writes a file of 100 and then becomes the only
    // block held.
    bool divide = buffer_.Size() >= PenDataBuffer::kDefaultLimit;
    if (rec.MODE == DivisionMode::Samples) {
        divide = divide || buffer_.Size() >= rec.SAMPLES;
    } else if (rec.MODE == DivisionMode::Time) {
        divide = divide || IsDivisionInstant(*settings_, block->tick);
    }
    if (divide) {
        WriteTrendFile(settings_);
    }
    buffer_.Push(std::move(block));
}

void CRecordTrend::StoreTrigger(std::unique_ptr<PenData> block, bool trig) {
    const RecSettings& rec = settings_->CFG_REC;
    // Example with PRE 3 and PST 2: quiet blocks keep only the latest 3, and a triggering block
    // raises the limit and is stored. The next quiet block enters Post with postCount_ at 1. The
    // one after reaches 2 and writes a file of 3 + 1 + 2 = 6 blocks before returning to Pre.
    if (trigState_ == TriggerState::Pre) {
        postCount_ = 0;
        if (!trig) {
            buffer_.SetLimit(rec.PRE);
            buffer_.Push(std::move(block));
            return;
        }
        buffer_.SetLimit(PenDataBuffer::kDefaultLimit);
        trigState_ = TriggerState::Trigger;
    }
    if (trigState_ == TriggerState::Trigger) {
        buffer_.SetLimit(PenDataBuffer::kDefaultLimit);
        postCount_ = 0;
        if (trig) {
            buffer_.Push(std::move(block));
            if (buffer_.Size() >= PenDataBuffer::kDefaultLimit) {
                WriteTrendFile(settings_);
            }
            return;
        }
        trigState_ = TriggerState::Post;
    }
    buffer_.Push(std::move(block));
    bool fullWrite = false;
    // After a full-buffer write the buffer is empty, so the closing write is left to the next post
    // block, with postCount_ already at or past PST.
    if (buffer_.Size() >= PenDataBuffer::kDefaultLimit) {
        WriteTrendFile(settings_);
        fullWrite = true;
    }
    // A trigger during Post returns to Trigger, whose pass resets postCount_ on the next block.
    if (trig) {
        trigState_ = TriggerState::Trigger;
        return;
    }
    ++postCount_;
    if (postCount_ >= static_cast<int32_t>(rec.PST) && !fullWrite) {
        WriteTrendFile(settings_);
        postCount_ = 0;
        trigState_ = TriggerState::Pre;
    }
}

void CRecordTrend::WriteTrendFile(const std::shared_ptr<const RecorderSettings>& with) {
    // Every completed file is written, however close to the previous one: the oldest block's
    // tick names it, so two files never share a name.
    if (with == nullptr) {
        // Without settings the blocks cannot be written, so they are dropped.
        buffer_.Clear();
        return;
    }
    files_.Write(with, buffer_.Take());
}

void CRecordTrend::FlushPending() {
    // Pending events go to the newest block within the budget; with an empty buffer, or beyond the
    // budget, they are dropped by the clear.
    buffer_.FlushPending(pendingEvents_);
    pendingEvents_.clear();
}

}  // namespace vantrel
