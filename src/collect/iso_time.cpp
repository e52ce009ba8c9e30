/*
 * Checks that a UTC timestamp has the right shape and names a real date: fixed punctuation
 * positions, digit fields read by Digits, an optional fraction of one to six digits, and a
 * calendar check through std::chrono::year_month_day.
 */
#include "collect/iso_time.h"

#include <chrono>

namespace vantrel {
namespace {

constexpr size_t kSecondsLength = 19;     // "YYYY-MM-DDTHH:MM:SS"
constexpr size_t kMaxFractionDigits = 6;  // PostgreSQL keeps microseconds

// The caller keeps at + count within text; at most six digits are read, so value stays well within
// int.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool IsUtcTimestamp(std::string_view text) {
    // The size test makes index 16 and the trailing 'Z' exist before any character is read.
    if (text.size() < kSecondsLength + 1 || text.back() != 'Z' || text[4] != '-' ||
        text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return false;
    }
    int year, month, day, hour, minute, second;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) ||
        !Digits(text, 17, 2, second)) {
        return false;
    }
    // The fraction lies between the seconds and the 'Z', e.g. ".123" in "...:05.123Z"; an empty
    // one means whole seconds.
    const std::string_view fraction = text.substr(kSecondsLength, text.size() - kSecondsLength - 1);
    if (!fraction.empty()) {
        int ignored;
        if (fraction[0] != '.' || fraction.size() < 2 || fraction.size() > kMaxFractionDigits + 1 ||
            !Digits(fraction, 1, fraction.size() - 1, ignored)) {
            return false;
        }
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // A 30th of February passes every field test and fails only on date.ok(); year 0000 and a
    // second of 60 are refused.
    return year >= 1 && date.ok() && hour < 24 && minute < 60 && second < 60;
}

}  // namespace vantrel
