/*
 * Formats the current local time as the prefix of log and trace lines.
 */
#include "storage/time_prefix.h"

#include <cstdio>
#include <ctime>

namespace vantrel {

std::string LocalTimePrefix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace vantrel
