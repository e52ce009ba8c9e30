#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Whether a request's Host names this recorder, against DNS rebinding: a page of a name the
// attacker controls, resolved to the recorder's address, sends that name as Host. Accepted:
// an IPv4 literal, a bracketed IPv6 literal, "localhost", or one of names (the machine's own
// and those the administrator lists), each with an optional port; names compare without case
// and without a final dot.
bool IsAcceptedHost(std::string_view host, std::span<const std::string> names);

// The machine's own host name, as gethostname gives it; none when it has none. Its full
// domain name is not looked up: that may wait on a name server at every start.
std::vector<std::string> OwnHostNames();

}  // namespace vantrel
