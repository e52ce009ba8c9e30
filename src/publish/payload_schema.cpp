/*
 * Names the three payload kinds as text and joins a prefix, a recorder id and a kind into the MQTT
 * topic for that kind.
 */
#include "publish/payload_schema.h"

namespace vantrel {

std::string_view to_string(PayloadKind kind) {
    switch (kind) {
        case PayloadKind::Samples:
            return "samples";
        case PayloadKind::Events:
            return "events";
        case PayloadKind::Reports:
            return "reports";
    }
    return "?";
}

std::string PayloadTopic(std::string_view prefix, std::string_view recorder, PayloadKind kind) {
    std::string topic(prefix);
    // For prefix "vantrel", recorder "r1" and Samples this gives "vantrel/r1/samples".
    topic.append("/").append(recorder).append("/").append(to_string(kind));
    return topic;
}

}  // namespace vantrel
