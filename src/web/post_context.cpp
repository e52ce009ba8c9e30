/*
 * Checks whether a state-changing POST came from this server's own pages, comparing the Origin or
 * Referer header with the Host header by exact prefix.
 */
#include "web/post_context.h"

#include <array>

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 2> kSchemes = {"http://", "https://"};

// origin is exactly scheme + host; a referer continues with "/" (or ends there).
bool NamesHost(std::string_view url, std::string_view host, bool pathFollows) {
    for (std::string_view scheme : kSchemes) {
        if (url.substr(0, scheme.size()) != scheme)
            continue;
        const std::string_view rest = url.substr(scheme.size());
        if (rest.substr(0, host.size()) != host)
            return false;
        const std::string_view after = rest.substr(host.size());
        return pathFollows ? after.empty() || after.front() == '/' : after.empty();
    }
    return false;
}

}  // namespace

bool IsSameOriginRequest(const PostContext& context) {
    if (!context.requestedWith || context.host.empty())
        return false;
    if (!context.origin.empty())
        return NamesHost(context.origin, context.host, false);
    return !context.referer.empty() && NamesHost(context.referer, context.host, true);
}

bool IsOwnPageRequest(const PostContext& context) {
    if (context.ownPage != kOwnPageValue)
        return false;
    if (!context.origin.empty())
        return NamesHost(context.origin, context.host, false);
    // Unlike IsSameOriginRequest, a request with neither Origin nor Referer passes here.
    return context.referer.empty() || NamesHost(context.referer, context.host, true);
}

}  // namespace vantrel
