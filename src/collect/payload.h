#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/payload_schema.h"

namespace vantrel {

enum class PayloadError {
    None,
    NotJson,
    NotObject,
    Version,
    Recorder,
    Kind,
    Channels,
    Items,
    Seq,
    Time,
    Values,
    Field,
    Topic,
};

std::string_view to_string(PayloadError error);

struct ChannelInfo {
    std::string id;
    std::string name;
    std::string unit;

    bool operator==(const ChannelInfo&) const = default;
};

struct SampleItem {
    int64_t seq = 0;
    std::string ts;                             // ISO 8601 UTC with "Z", as published
    std::vector<std::optional<double>> values;  // empty optional: null (not acquired)
};

struct EventItem {
    int64_t seq = 0;
    std::string ts;
    std::string channel;
    std::string type;
    std::string message;
    std::string colour;
};

// Report rows are kept whole as JSON, so the store does not depend on their inner fields.
struct ReportItem {
    int64_t seq = 0;
    std::string ts;
    std::string report;
    std::string data;  // the item as compact JSON
};

// One message of a recorder's MQTT feed: a compact JSON object of one kind of items.
struct Payload {
    std::string recorder;
    PayloadKind kind = PayloadKind::Samples;
    std::vector<ChannelInfo> channels;  // samples only; values[i] belongs to channels[i]
    std::vector<SampleItem> samples;
    std::vector<EventItem> events;
    std::vector<ReportItem> reports;

    size_t ItemCount() const;
};

// Reads one message strictly: any field missing, of the wrong type or out of range refuses
// the whole message, since a half-read message cannot be acknowledged honestly.
PayloadError ParsePayload(std::string_view text, Payload& payload);

// A message must arrive on "<prefix>/<recorder>/<kind>" of its own recorder and kind, so one
// recorder cannot write into another's rows by naming it.
PayloadError CheckTopic(std::string_view topic, std::string_view prefix, const Payload& payload);

}  // namespace vantrel
