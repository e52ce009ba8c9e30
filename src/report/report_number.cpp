/*
 * Implements fixed-point report numbers. Every constructor goes through SetPlaces, so places stay
 * within 0..3 and scale always matches them. Conversions and rescaling truncate toward zero, and
 * formatting works on the unsigned magnitude so that it prints exactly `places` fraction digits.
 */
#include "report/report_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantrel {

int32_t ClampPlaces(int32_t places) {
    return std::clamp(places, 0, kMaxReportPlaces);
}

int32_t ScaleOfPlaces(int32_t places) {
    // The index is the clamped places, so it is always 0..3 and never runs past the table.
    static constexpr int32_t kScales[] = {1, 10, 100, 1000};
    return kScales[ClampPlaces(places)];
}

void ReportNumber::SetPlaces(int32_t requested) {
    places = ClampPlaces(requested);
    scale = ScaleOfPlaces(places);
    value = 0;
}

ReportNumber MakeReportNumber(int32_t places, int64_t value) {
    ReportNumber number;
    number.SetPlaces(places);
    number.value = value;
    return number;
}

int64_t TruncateScaled(double v, int32_t scale) {
    const double scaled = v * scale;
    // NaN has no ordering, so clamp cannot hold it; it reads as 0. An infinite product clamps to
    // ±1e14.
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(scaled, -kReportScaledLimit, kReportScaledLimit));
}

ReportNumber NumberFromDouble(double v, int32_t places) {
    ReportNumber number;
    number.SetPlaces(places);
    number.value = TruncateScaled(v, number.scale);
    return number;
}

ReportNumber Rescale(const ReportNumber& number, int32_t places) {
    ReportNumber result;
    result.SetPlaces(places);
    int64_t value = number.value;
    // 12.34 at places 2 (1234) becomes 12340 at places 3 and 12 at places 0. -1234 becomes -12
    // because integer division truncates toward zero.
    for (int32_t p = number.places; p < result.places; ++p) {
        value *= 10;
    }
    for (int32_t p = number.places; p > result.places; --p) {
        value /= 10;
    }
    result.value = value;
    return result;
}

ReportNumber Divide(const ReportNumber& number, int64_t n) {
    ReportNumber result = number;
    result.value = n != 0 ? number.value / n : 0;
    return result;
}

int32_t Compare(const ReportNumber& a, const ReportNumber& b) {
    // Because b is rescaled to a's places, b's extra digits are cut. For example, a = 1.2 (places
    // 1, value 12) and b = 1.25 (places 2, value 125) compare equal, since b becomes 12.
    const int64_t other = Rescale(b, a.places).value;
    return a.value < other ? -1 : (a.value > other ? 1 : 0);
}

std::string FormatNumber(const ReportNumber& number) {
    // The magnitude is taken unsigned so that the most negative value cannot overflow.
    const bool negative = number.value < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(number.value) : static_cast<uint64_t>(number.value);
    const auto scale = static_cast<uint64_t>(number.scale);
    // 48 bytes holds the sign, at most 20 integer digits, the point and three fraction digits.
    char text[48];
    char* out = text;
    if (negative) {
        *out++ = '-';
    }
    out = std::to_chars(out, text + sizeof(text), magnitude / scale).ptr;
    if (number.places > 0) {
        *out++ = '.';
        uint64_t fraction = magnitude % scale;
        // This emits one digit per place, including leading zeros. With scale 1000 and fraction 5,
        // digit walks 100, 10, 1 and gives "005".
        for (uint64_t digit = scale / 10; digit > 0; digit /= 10) {
            *out++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
    }
    return std::string(text, out);
}

}  // namespace vantrel
