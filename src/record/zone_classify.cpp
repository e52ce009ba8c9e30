#include "record/zone_classify.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr int16_t kNoMemory = -1;

// Walks the boundaries between zone j and j + 1. A value that compares with nothing (not a
// number) falls through every test and gets the default.
int16_t Classify(const AlarmSettings& alarm, double value, int16_t fallback, int16_t previous) {
    const int num = std::min<int>(alarm.NUM, kZoneCount);
    int16_t result = fallback;
    for (int j = 0; j + 1 < num; ++j) {
        const double upper = alarm.ZONE[j].U;
        const double lower = alarm.ZONE[j + 1].L;
        if (value <= upper) {
            return static_cast<int16_t>(j);
        }
        if (value >= lower) {
            result = static_cast<int16_t>(j + 1);
        }
        if (upper < value && value < lower) {
            const bool cameFromAbove = previous != kNoMemory && previous >= j + 1;
            return static_cast<int16_t>(cameFromAbove ? j + 1 : j);
        }
    }
    return result;
}

}  // namespace

int16_t ClassifyWithMemory(const AlarmSettings& alarm, double value, int16_t confirmed,
                           int16_t previous) {
    return Classify(alarm, value, confirmed, previous);
}

int16_t ClassifyFresh(const AlarmSettings& alarm, double value) {
    return Classify(alarm, value, 0, kNoMemory);
}

}  // namespace vantrel
