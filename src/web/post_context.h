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
    std::string ownPage = {};    // the value of the X-Vantrel-Request header, empty when not sent
};

// The answer of a POST entry that answers in JSON with a status of its own.
struct PostAnswer {
    int status = 200;
    std::string body;  // JSON text
};

// The header and value a script of this server's pages sends with a request that changes
// settings or a unit.
inline constexpr std::string_view kOwnPageHeader = "X-Vantrel-Request";
inline constexpr std::string_view kOwnPageValue = "1";

// A request that changes state on the user's behalf must come from a page of this server: it
// carries X-Requested-With (a cross-site form cannot send a custom header), and its Origin, or
// without one its Referer, names this host. A request with neither is refused.
bool IsSameOriginRequest(const PostContext& context);

// The rule of the settings and device routes: kOwnPageHeader with kOwnPageValue (a cross-site
// form cannot send a custom header, and a cross-site script cannot without the server's leave),
// and an Origin, or without one a Referer, that is absent or names this host.
bool IsOwnPageRequest(const PostContext& context);

}  // namespace vantrel
