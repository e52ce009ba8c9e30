/*
 * Turns each sample into the processed record. AI raw counts become percent positions and
 * engineering values, DI levels are debounced, OI functions are computed, and alarms are
 * evaluated. The record then goes to the workers, the outputs are driven and risen OI resets are
 * applied. Order matters: OI functions read this sample's AI and DI, alarm evaluation reads the OI
 * values, and resets run after the workers saw the record. The final copy into previous_ feeds the
 * delay, memory and edge rules of the next sample.
 */
#include "record/channel_processor.h"

#include <algorithm>

#include "record/ai_scaling.h"
#include "sample/sample_entry.h"

namespace vantrel {

namespace {

// Raw AI counts: -25000..25000 span 0..100 % of the full input range.
constexpr double kRawFullScale = 50000.0;
constexpr double kRawOffset = 25000.0;
// AI positions are limited to -5 %..105 %.
constexpr double kPercentMin = -500.0;
constexpr double kPercentMax = 10500.0;

constexpr int kOff = 0;
constexpr int kOn = 1;

// MODE maps PST_LOWER..PST_UPPER, given in PRE_LOWER..PRE_UPPER units, onto raw counts. Example:
// PRE 0..100 and PST 20..80 give lo = -15000 and hi = 15000, so raw 0 yields 5000 (50 %). Without
// MODE, raw 0 also yields 5000.
double InputPosition(const AiSettings& ai, int16_t raw) {
    const double r = raw;
    double p = 0.0;
    if (ai.MODE == OnOff::Enable) {
        double hi = 0.0;
        double lo = 0.0;
        if (ai.PRE_UPPER != ai.PRE_LOWER) {
            const double preRange = ai.PRE_UPPER - ai.PRE_LOWER;
            hi = (ai.PST_UPPER - ai.PRE_LOWER) * kRawFullScale / preRange - kRawOffset;
            lo = (ai.PST_LOWER - ai.PRE_LOWER) * kRawFullScale / preRange - kRawOffset;
        }
        // Equal PRE limits leave hi and lo both 0, so the position falls back to 0 instead of
        // dividing by zero.
        p = hi == lo ? 0.0 : (r - lo) * kPercentScale / (hi - lo);
    } else {
        p = (r + kRawOffset) * kPercentScale / kRawFullScale;
    }
    return std::max(kPercentMin, std::min(kPercentMax, p));
}

}  // namespace

// Clears every OI function's state; the first sample itself is not used.
void CChannelProcessor::Initialise(const SampleEntry& /*first*/) {
    oiStates_.fill({});
}

void CChannelProcessor::Process(const SampleEntry& entry,
                                std::span<const std::unique_ptr<CRecordWorker>> workers) {
    if (entry.settings == nullptr) {
        return;  // nothing to scale or evaluate it with
    }
    current_.events.clear();
    current_.sample = &entry;
    doFlag_.fill(0);

    // The first sample with settings, or a change of checkAcquisition, settles every zone at once
    // and skips resets for this sample.
    const bool changed = settings_ == nullptr || settings_->check.checkAcquisition !=
                                                     entry.settings->check.checkAcquisition;
    settings_ = entry.settings;

    ProcessAi();
    ProcessDi(entry);
    ComputeOi();
    if (changed) {
        EvaluateFresh(entry);
    } else {
        EvaluateNormal();
    }
    // doState keeps the alarm's own flag; INVERT is applied only when the outputs are written.
    for (int d = 0; d < kDoCount; ++d) {
        current_.doState[d] = doFlag_[d] != 0 ? 1 : 0;
    }
    current_.settings = settings_;

    for (const auto& worker : workers) {
        worker->OnRecord(current_);
    }
    WriteOutputs(entry);
    // Workers saw the pre-reset OI values; reset values enter previous_ through the copy below.
    if (!changed) {
        ApplyResets();
    }
    previous_.copy(current_);
}

void CChannelProcessor::ProcessAi() {
    const SampleEntry& entry = *current_.sample;
    for (int i = 0; i < kAiCount; ++i) {
        const AiSettings& ai = settings_->CFG_AI[i];
        const double p = InputPosition(ai, entry.ai[i]);
        current_.aiPercent[i] = p;
        current_.ai[i] = AiEngineeringValue(ai.ZERO, ai.SPAN, p);
    }
}

void CChannelProcessor::ProcessDi(const SampleEntry& entry) {
    for (int k = 0; k < kDiCount; ++k) {
        int level = entry.di[k] != 0 ? kOn : kOff;
        if (settings_->CFG_DI[k].INVERT == OnOff::Enable) {
            level ^= 1;
        }
        // The count for the current level grows while the other level's count is zeroed, so any
        // level change restarts the debounce. Example with DELAY 2: the counts go 1 and 2 while
        // the old state holds; the third sample switches the state. The cap at DELAY keeps the
        // state switched on the samples after that.
        uint32_t& count = level == kOn ? diOnCount_[k] : diOffCount_[k];
        (level == kOn ? diOffCount_[k] : diOnCount_[k]) = 0;
        const uint32_t delay = settings_->ALARM.DI[k][level].DELAY;
        ++count;
        if (count > delay) {
            count = delay;
            current_.di[k] = static_cast<uint8_t>(level);
        } else {
            current_.di[k] = previous_.di[k];
        }
    }
}

void CChannelProcessor::ComputeOi() {
    for (int n = 0; n < kOiCount; ++n) {
        const OiSettings& oi = settings_->CFG_OI[n];
        const auto type = static_cast<int32_t>(oi.TYPE);
        if (type < 0 || type >= kOiTypeCount) {
            continue;  // an unknown function leaves the last computed value
        }
        const OiInputs in(n, oi, previous_, current_);
        const auto value = kOiCompute[type](in, oiStates_[n]);
        // An empty result keeps the previous sample's value.
        current_.oi[n] = value ? *value : previous_.oi[n];
    }
}

void CChannelProcessor::WriteOutputs(const SampleEntry& entry) const {
    if (!entry.io) {
        return;
    }
    std::array<int16_t, kDoCount> levels{};
    for (int d = 0; d < kDoCount; ++d) {
        const bool on = doFlag_[d] != 0;
        const bool invert = settings_->CFG_DO[d].INVERT == OnOff::Enable;
        // The written level is the flag XOR INVERT, and nothing is written when the sample has no
        // io.
        levels[d] = on != invert ? 1 : 0;
    }
    entry.io->WriteOutputs(levels);
}

}  // namespace vantrel
