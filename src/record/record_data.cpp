/*
 * Builds and copies RecordData. A record made with ownCopies allocates its own settings and sample
 * and points settings and sample at them, so copy fills those by value instead of taking the
 * source's pointers.
 */
#include "record/record_data.h"

#include "sample/sample_entry.h"

namespace vantrel {

RecordData::RecordData(bool ownCopies) : ownsCopies(ownCopies ? 1 : 0) {
    if (ownCopies) {
        ownSettings_ = std::make_unique<RecorderSettings>();
        ownSample_ = std::make_unique<SampleEntry>();
        settings = ownSettings_.get();
        sample = ownSample_.get();
    }
}

RecordData::~RecordData() = default;

void RecordData::copy(const RecordData& source) {
    // Copying onto itself leaves the record as it is.
    if (this == &source) {
        return;
    }
    trigger = source.trigger;
    resetMask = source.resetMask;
    ai = source.ai;
    di = source.di;
    oi = source.oi;
    doState = source.doState;
    zone = source.zone;
    aiPercent = source.aiPercent;
    // When the source has no settings or sample, an owning record takes default-constructed
    // values, so its own pointers never become null.
    if (ownsCopies) {
        *ownSettings_ = source.settings ? *source.settings : RecorderSettings{};
        *ownSample_ = source.sample ? *source.sample : SampleEntry{};
    } else {
        settings = source.settings;
        sample = source.sample;
    }
}

}  // namespace vantrel
