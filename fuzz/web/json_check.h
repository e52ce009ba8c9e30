#pragma once

#include <string_view>

namespace vantrel {

// True when text is exactly one JSON value with optional white space around it, by the strict
// grammar: no NaN or Infinity, no trailing commas, no raw control characters in strings, and
// every string well-formed UTF-8. Nesting deeper than 64 levels counts as malformed, so hostile
// input cannot exhaust the stack. For tests and fuzz targets that check the JSON writer's output.
bool IsWellFormedJson(std::string_view text);

}  // namespace vantrel
