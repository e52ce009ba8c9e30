#pragma once

#include <string>

namespace vantrel {

// One line on standard error, which the journal keeps for a service.
void CollectLog(const std::string& line);

}  // namespace vantrel
