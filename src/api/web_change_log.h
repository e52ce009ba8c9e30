#pragma once

#include <string>
#include <string_view>

#include "web/post_context.h"

namespace vantrel {

// The areas the lines name.
inline constexpr std::string_view kSettingsLogArea = "settings";
inline constexpr std::string_view kDeviceLogArea = "device setup";
inline constexpr std::string_view kRecordingLogArea = "recording";

// The start of a Log.txt line about a change made over HTTP, naming the client:
// "Web <area> from 192.0.2.7: " ("?" when its address is unknown).
std::string WebChangePrefix(std::string_view area, const PostContext& context);

}  // namespace vantrel
