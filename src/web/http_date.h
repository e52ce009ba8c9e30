#pragma once

#include <cstdint>
#include <ctime>
#include <span>

namespace vantrel {

struct HttpDate {
    uint16_t year;
    uint16_t month;  // 1..12
    uint16_t day;    // 1..31
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};

// Room for the text FormatHttpDate writes (29 characters and the terminating zero).
inline constexpr int32_t kDateTextSize = 64;

// Fallback when a file's time cannot be read: Sat, 01 Apr 2023 00:00:00 GMT.
inline constexpr HttpDate kFallbackHttpDate{2023, 4, 1, 0, 0, 0};

// Writes "Sat, 01 Apr 2023 00:00:00 GMT" style text with a terminating zero; returns its length.
// The weekday is computed from the date, not taken from a clock.
int32_t FormatHttpDate(const HttpDate& date, std::span<char> text);

// The calendar fields of a broken-down UTC time.
HttpDate HttpDateFromTm(const std::tm& fields);

}  // namespace vantrel
