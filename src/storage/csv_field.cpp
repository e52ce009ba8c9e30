#include "storage/csv_field.h"

#include <algorithm>

namespace vantrel {

namespace {

// The first characters that make a spreadsheet read a cell as a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool IsDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// "-12", "3.50": digits with an optional minus sign and decimal fraction.
bool IsDecimalNumber(std::string_view text) {
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    return IsDigits(text.substr(0, point)) &&
           (point == std::string_view::npos || IsDigits(text.substr(point + 1)));
}

}  // namespace

std::string QuoteCsvField(std::string_view text) {
    std::string field;
    if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos &&
        !IsDecimalNumber(text)) {
        field = '\'';
    }
    field += text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace vantrel
