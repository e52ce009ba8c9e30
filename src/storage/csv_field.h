#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// A text field as it goes into a CSV file. A text that a spreadsheet would take for a formula
// (one that begins with "=", "+", "-", "@", a tab or a CR) gets an apostrophe in front, so that
// a name or comment typed by a user cannot run in the spreadsheet of whoever opens the file; a
// decimal number ("-12.5") stays as it is. A text holding a comma, a double quote or a line
// break is then put in double quotes with its quotes doubled (RFC 4180); any other text is
// unchanged.
std::string QuoteCsvField(std::string_view text);

}  // namespace vantrel
