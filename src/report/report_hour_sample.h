#pragma once

#include <cstdint>

#include "report/report_number.h"

namespace vantrel {

// One report channel accumulated over the current hour. Every sample enters the statistics,
// valid or not; the validity flags only decide whether the hour's result is accepted.
struct HourSample {
    ReportNumber current;
    ReportNumber average;
    ReportNumber maximum;
    ReportNumber minimum;
    ReportNumber sum;
    int32_t count = 0;
    uint8_t lastValid = 0;  // validity of the most recent sample
    uint8_t anyValid = 0;   // 1 once any sample of the hour was valid

    // Gives the five numbers these places and clears them.
    void SetPlaces(int32_t places);
    // Clears values, count and flags; keeps the places.
    void Reset();
    void Add(double v, bool valid);
};

}  // namespace vantrel
