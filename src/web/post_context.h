#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// What a POST handler may need beyond the path and the body: who sent the request and from
// where, and the headers that tell a script of this server's own pages from a cross-site form.
struct PostContext {
    std::string user;            // the Basic-auth user of an authorised request
    std::string address;         // the client's IP address, empty when unknown
    std::string host;            // the Host header
    std::string origin;          // the Origin header, empty when not sent
    std::string referer;         // the Referer header, empty when not sent
    bool requestedWith = false;  // an X-Requested-With header was sent
};

// A request that changes state on the user's behalf must come from a page of this server: it
// carries X-Requested-With (a cross-site form cannot send a custom header), and its Origin, or
// without one its Referer, names this host. A request with neither is refused.
bool IsSameOriginRequest(const PostContext& context);

}  // namespace vantrel
