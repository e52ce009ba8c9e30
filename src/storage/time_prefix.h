#pragma once

#include <string>

namespace vantrel {

// "yyyy/mm/dd hh:mm:ss " for the current local time: the prefix of log and trace lines.
std::string LocalTimePrefix();

}  // namespace vantrel
