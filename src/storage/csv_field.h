#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// A field as it goes into a CSV file: a text holding a comma, a double quote or a line break is
// put in double quotes with its quotes doubled (RFC 4180); any other text is unchanged.
std::string QuoteCsvField(std::string_view text);

}  // namespace vantrel
