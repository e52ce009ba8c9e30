#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// Report values carry at most this many decimal places (the PLACE range of the channels).
inline constexpr int32_t kMaxReportPlaces = 3;

// A decimal fixed-point number: value / scale with scale = 10^places. Report arithmetic stays
// on these scaled integers so a report shows exactly the digits its source channel shows.
struct ReportNumber {
    int32_t places = kMaxReportPlaces;
    int64_t value = 0;
    int32_t scale = 1000;

    // Clamps places to 0..3, sets the matching scale and clears the value.
    void SetPlaces(int32_t requested);

    bool operator==(const ReportNumber&) const = default;
};

int32_t ClampPlaces(int32_t places);
int32_t ScaleOfPlaces(int32_t places);

ReportNumber MakeReportNumber(int32_t places, int64_t value);

// Scaled report values stay within this bound, ten times the settings' largest value at three
// places, so that an hour's sum of 36,000 samples still fits in 64 bits.
inline constexpr double kReportScaledLimit = 1e14;

// trunc(v * scale) toward zero, as the platform's conversion does it; beyond the bound (an
// infinite computed value) it is held at the bound, and a value that is not a number reads 0.
int64_t TruncateScaled(double v, int32_t scale);

// v with the given places, truncated toward zero.
ReportNumber NumberFromDouble(double v, int32_t places);

// The same number with other places: x10 per added place, /10 toward zero per removed one.
ReportNumber Rescale(const ReportNumber& number, int32_t places);

// value / n toward zero, same places; a zero divisor leaves the value 0.
ReportNumber Divide(const ReportNumber& number, int64_t n);

// Negative, zero or positive as a is below, equal to or above b (b taken with a's places).
int32_t Compare(const ReportNumber& a, const ReportNumber& b);

// "%lld" for places 0, else integer part, "." and the fraction with `places` digits; a negative
// value is "-" and the text of its magnitude, so -0.05 with places 2 is "-0.05".
std::string FormatNumber(const ReportNumber& number);

}  // namespace vantrel
