#pragma once

#include <string_view>

namespace vantrel {

// The web login of a fresh install: known to everyone, so the web port serves only this
// machine while it is in force.
inline constexpr std::string_view kBuiltInWebLogin = "admin";
inline constexpr std::string_view kBuiltInWebPassword = "tulvo";

}  // namespace vantrel
