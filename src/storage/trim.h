#pragma once

#include <string_view>

namespace vantrel {

// text without the blanks (spaces, tabs, carriage returns) at either end; the line-based
// settings files allow them around keys and values.
constexpr std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace vantrel
