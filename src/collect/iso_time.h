#pragma once

#include <string_view>

namespace vantrel {

// True for "YYYY-MM-DDTHH:MM:SS[.f{1,6}]Z" naming a real UTC calendar time (years 1..9999),
// the form the feed's times take and PostgreSQL reads as timestamptz.
bool IsUtcTimestamp(std::string_view text);

}  // namespace vantrel
