#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// What the recorder's MQTT feed and its readers name alike (docs/mqtt-payload.md).

// Version of the payload schema; readers refuse other major numbers.
inline constexpr int32_t kPayloadVersion = 1;

// One message holds items of one kind, numbered by the recorder's sequence (shared by all
// kinds, unique per recorder).
enum class PayloadKind { Samples, Events, Reports };
inline constexpr PayloadKind kPayloadKinds[] = {PayloadKind::Samples, PayloadKind::Events,
                                                PayloadKind::Reports};
std::string_view to_string(PayloadKind kind);

// "<prefix>/<recorder>/<kind>".
std::string PayloadTopic(std::string_view prefix, std::string_view recorder, PayloadKind kind);

}  // namespace vantrel
