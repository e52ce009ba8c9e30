/*
 * Formats calendar fields as an HTTP date, computing the weekday from the date itself.
 */
#include "web/http_date.h"

#include <cstdio>

namespace vantrel {

namespace {

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts the year from March: January and February become months 13 and 14 of the year before. For
// 2023-04-01: 1 + 12 + 2023 + 505 - 20 + 5 = 2526, and 2526 % 7 = 6, which is Sat.
int32_t Weekday(const HttpDate& date) {
    int32_t m = date.month;
    int32_t y = date.year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    return (date.day + (13 * m + 8) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
}

}  // namespace

int32_t FormatHttpDate(const HttpDate& date, std::span<char> text) {
    // A month outside 1..12 prints as Jan instead of indexing past the table; day, year and time
    // are printed as given.
    const int32_t month = date.month >= 1 && date.month <= 12 ? date.month - 1 : 0;
    const int written = std::snprintf(text.data(), text.size(), "%s, %.2d %s %d %.2d:%.2d:%.2d GMT",
                                      kWeekdays[Weekday(date)], date.day, kMonths[month], date.year,
                                      date.hour, date.minute, date.second);
    // A negative snprintf result is returned as 0.
    return written < 0 ? 0 : written;
}

HttpDate HttpDateFromTm(const std::tm& fields) {
    return HttpDate{
        static_cast<uint16_t>(fields.tm_year + 1900), static_cast<uint16_t>(fields.tm_mon + 1),
        static_cast<uint16_t>(fields.tm_mday),        static_cast<uint16_t>(fields.tm_hour),
        static_cast<uint16_t>(fields.tm_min),         static_cast<uint16_t>(fields.tm_sec)};
}

}  // namespace vantrel
