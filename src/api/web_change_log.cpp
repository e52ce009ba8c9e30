/*
 * Builds the "Web <area> from <address>: " head of a Log.txt line, with "?" standing in for an
 * empty client address.
 */
#include "api/web_change_log.h"

namespace vantrel {

std::string WebChangePrefix(std::string_view area, const PostContext& context) {
    std::string prefix = "Web ";
    prefix.append(area).append(" from ");
    prefix.append(context.address.empty() ? std::string_view("?") : context.address);
    return prefix.append(": ");
}

}  // namespace vantrel
