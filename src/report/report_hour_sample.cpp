/*
 * Running statistics for one channel over the current hour. Add truncates each sample to the scale
 * and updates maximum, minimum, sum, count and average. It also records the two validity flags
 * that the daily report reads to accept or reject the hour.
 */
#include "report/report_hour_sample.h"

#include <cmath>

namespace vantrel {

void HourSample::SetPlaces(int32_t places) {
    for (ReportNumber* number : {&current, &average, &maximum, &minimum, &sum}) {
        number->SetPlaces(places);
    }
    Reset();
}

void HourSample::Reset() {
    for (ReportNumber* number : {&current, &average, &maximum, &minimum, &sum}) {
        number->value = 0;
    }
    count = 0;
    lastValid = 0;
    anyValid = 0;
}

void HourSample::Add(double v, bool valid) {
    // A computed channel can yield infinity or NaN; such a sample is never an accepted result.
    valid = valid && std::isfinite(v);
    current.value = TruncateScaled(v, current.scale);
    // The first sample of the hour seeds both maximum and minimum.
    if (count == 0) {
        maximum.value = current.value;
        minimum.value = current.value;
    } else {
        if (current.value > maximum.value) {
            maximum.value = current.value;
        }
        if (current.value < minimum.value) {
            minimum.value = current.value;
        }
    }
    sum.value += current.value;
    ++count;
    // The average is recomputed from the running sum after each sample, so it is current whenever
    // the hour closes.
    average.value = sum.value / count;
    // lastValid is overwritten by each sample, while anyValid, once set, stays 1 until Reset.
    lastValid = valid ? 1 : 0;
    if (valid) {
        anyValid = 1;
    }
}

}  // namespace vantrel
