/*
 * Parses one recorder message, a JSON object, into a Payload, refusing it whole at the first fault
 * and returning which check failed. ParsePayload checks, in order, the version, the recorder name,
 * the kind, the channels (samples only) and the items. ReadItems reads each item's seq and ts,
 * then hands the item to ReadSample, ReadEvent or ReadReport according to the kind. Every string
 * that is read or stored must pass IsText. CheckTopic is a separate step that compares the topic
 * the message arrived on with the topic implied by its own recorder and kind.
 */
#include "collect/payload.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "collect/iso_time.h"
#include "storage/utf8.h"

namespace vantrel {
namespace {

using rapidjson::Value;

// Recorder names become topic levels and table keys: short, and free of MQTT wildcards.
constexpr size_t kMaxRecorderLength = 128;
// A report row's own JSON is stored whole; deeper nesting than this is not a report row.
constexpr int kMaxReportDepth = 16;

// The iterative parser keeps hostile nesting off the stack; the encoding is checked so that
// every stored text is valid UTF-8.
// Not the full-precision number path: Debian's RapidJSON normalises a zero mantissa there with
// an undefined count of leading zeros ("0e40"); the normal path keeps a value within a few
// units in the last place.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

// PostgreSQL text and jsonb hold neither a NUL character nor a lone surrogate, which a
// "\u" escape can spell in input that is otherwise valid UTF-8.
bool IsText(const Value& value) {
    if (!value.IsString()) {
        return false;
    }
    const std::string_view text(value.GetString(), value.GetStringLength());
    // Checks the decoded string, so characters produced by escapes are checked too; using the
    // explicit length lets an embedded NUL be found.
    return text.find('\0') == std::string_view::npos && IsValidUtf8(text);
}

// False when the key is missing or its value is not text; out is then left as it was.
bool ReadText(const Value& object, const char* key, std::string& out) {
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !IsText(member->value)) {
        return false;
    }
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// Only strings and object keys are examined; numbers, booleans and null pass. The item itself is
// depth 0, so a value nested 16 levels below it is still accepted and one nested 17 levels fails.
bool HasOnlyText(const Value& value, int depth) {
    if (depth > kMaxReportDepth) {
        return false;
    }
    if (value.IsString()) {
        return IsText(value);
    }
    if (value.IsArray()) {
        for (const Value& element : value.GetArray()) {
            if (!HasOnlyText(element, depth + 1)) {
                return false;
            }
        }
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            if (!IsText(member.name) || !HasOnlyText(member.value, depth + 1)) {
                return false;
            }
        }
    }
    return true;
}

// seq and ts, common to every kind of item.
PayloadError ReadItemHead(const Value& item, int64_t& seq, std::string& ts) {
    const auto seqMember = item.FindMember("seq");
    // seq must be a whole number that fits in int64 and is at least 1: 0, -3 or 1.5 all give Seq.
    if (seqMember == item.MemberEnd() || !seqMember->value.IsInt64() ||
        seqMember->value.GetInt64() < 1) {
        return PayloadError::Seq;
    }
    seq = seqMember->value.GetInt64();
    // ts must be text and pass IsUtcTimestamp; otherwise the error is Time.
    if (!ReadText(item, "ts", ts) || !IsUtcTimestamp(ts)) {
        return PayloadError::Time;
    }
    return PayloadError::None;
}

PayloadError ReadChannels(const Value& root, std::vector<ChannelInfo>& channels) {
    const auto member = root.FindMember("channels");
    // An empty list is refused just like a missing one.
    if (member == root.MemberEnd() || !member->value.IsArray() || member->value.Empty()) {
        return PayloadError::Channels;
    }
    for (const Value& entry : member->value.GetArray()) {
        ChannelInfo channel;
        if (!entry.IsObject() || !ReadText(entry, "id", channel.id) ||
            !ReadText(entry, "name", channel.name) || !ReadText(entry, "unit", channel.unit)) {
            return PayloadError::Channels;
        }
        // Channels are kept in message order, which is the order ReadSample matches values
        // against.
        channels.push_back(std::move(channel));
    }
    return PayloadError::None;
}

PayloadError ReadSample(const Value& item, size_t channelCount, SampleItem& sample) {
    const auto values = item.FindMember("values");
    // There must be exactly one value per channel: with 36 channels, 35 or 37 values give Values.
    if (values == item.MemberEnd() || !values->value.IsArray() ||
        values->value.Size() != channelCount) {
        return PayloadError::Values;
    }
    sample.values.reserve(channelCount);
    for (const Value& value : values->value.GetArray()) {
        // null becomes an empty optional; any number, integer or not, is stored as a double.
        if (value.IsNull()) {
            sample.values.emplace_back();
        } else if (value.IsNumber()) {
            sample.values.emplace_back(value.GetDouble());
        } else {
            return PayloadError::Values;
        }
    }
    return PayloadError::None;
}

PayloadError ReadEvent(const Value& item, EventItem& event) {
    // All four fields must be text; evaluation stops at the first one that is not.
    const bool complete =
        ReadText(item, "channel", event.channel) && ReadText(item, "type", event.type) &&
        ReadText(item, "message", event.message) && ReadText(item, "colour", event.colour);
    return complete ? PayloadError::None : PayloadError::Field;
}

PayloadError ReadReport(const Value& item, ReportItem& report) {
    // The report name must be text, and every string anywhere in the item, keys included, must
    // pass IsText.
    if (!ReadText(item, "report", report.report) || !HasOnlyText(item, 0)) {
        return PayloadError::Field;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The whole item, seq and ts included, is written back as compact JSON without whitespace.
    item.Accept(writer);
    report.data.assign(buffer.GetString(), buffer.GetSize());
    return PayloadError::None;
}

PayloadError ReadItems(const Value& items, Payload& payload) {
    // Channels are read before this point, so sample items already know how many values to expect.
    for (const Value& item : items.GetArray()) {
        if (!item.IsObject()) {
            return PayloadError::Items;
        }
        int64_t seq = 0;
        std::string ts;
        PayloadError error = ReadItemHead(item, seq, ts);
        if (error != PayloadError::None) {
            return error;
        }
        switch (payload.kind) {
            case PayloadKind::Samples: {
                // The item is appended first and then filled in place.
                SampleItem& sample =
                    payload.samples.emplace_back(SampleItem{seq, std::move(ts), {}});
                error = ReadSample(item, payload.channels.size(), sample);
                break;
            }
            case PayloadKind::Events: {
                EventItem& event = payload.events.emplace_back();
                event.seq = seq;
                event.ts = std::move(ts);
                error = ReadEvent(item, event);
                break;
            }
            case PayloadKind::Reports: {
                ReportItem& report = payload.reports.emplace_back();
                report.seq = seq;
                report.ts = std::move(ts);
                error = ReadReport(item, report);
                break;
            }
        }
        if (error != PayloadError::None) {
            return error;
        }
    }
    return PayloadError::None;
}

bool ReadKind(const Value& root, PayloadKind& kind) {
    std::string text;
    if (!ReadText(root, "kind", text)) {
        return false;
    }
    // The text must exactly equal the to_string name of one of kPayloadKinds; anything else gives
    // Kind.
    for (const PayloadKind candidate : kPayloadKinds) {
        if (text == to_string(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

bool IsRecorderName(std::string_view name) {
    // Refuses names that are empty, longer than 128 bytes, or contain the MQTT level separator or
    // either wildcard.
    return !name.empty() && name.size() <= kMaxRecorderLength &&
           name.find_first_of("/+#") == std::string_view::npos;
}

}  // namespace

std::string_view to_string(PayloadError error) {
    switch (error) {
        case PayloadError::None:
            return "none";
        case PayloadError::NotJson:
            return "not JSON";
        case PayloadError::NotObject:
            return "not a JSON object";
        case PayloadError::Version:
            return "unknown version";
        case PayloadError::Recorder:
            return "bad recorder";
        case PayloadError::Kind:
            return "bad kind";
        case PayloadError::Channels:
            return "bad channels";
        case PayloadError::Items:
            return "bad items";
        case PayloadError::Seq:
            return "bad seq";
        case PayloadError::Time:
            return "bad ts";
        case PayloadError::Values:
            return "values do not match the channels";
        case PayloadError::Field:
            return "missing or bad item field";
        case PayloadError::Topic:
            return "topic does not match the recorder and kind";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

size_t Payload::ItemCount() const {
    // Only the vector for the message's kind gets filled, so the sum equals that kind's item
    // count.
    return samples.size() + events.size() + reports.size();
}

PayloadError ParsePayload(std::string_view text, Payload& payload) {
    // Reset first so nothing from an earlier message survives, even when this one fails early.
    payload = Payload{};
    rapidjson::Document document;
    // Syntax errors and invalid UTF-8 both give NotJson.
    if (document.Parse<kParseFlags>(text.data(), text.size()).HasParseError()) {
        return PayloadError::NotJson;
    }
    if (!document.IsObject()) {
        return PayloadError::NotObject;
    }
    // Looked up through a const view: the const member iterators compare without ambiguity.
    const rapidjson::Value& root = document;
    const auto version = root.FindMember("v");
    // The version must be an int equal to kPayloadVersion; a number written as a string or with a
    // decimal point gives Version.
    if (version == root.MemberEnd() || !version->value.IsInt() ||
        version->value.GetInt() != kPayloadVersion) {
        return PayloadError::Version;
    }
    // The checks run in a fixed order, so a message with several faults reports only the first;
    // for example, a bad version hides a bad recorder.
    if (!ReadText(document, "recorder", payload.recorder) || !IsRecorderName(payload.recorder)) {
        return PayloadError::Recorder;
    }
    if (!ReadKind(document, payload.kind)) {
        return PayloadError::Kind;
    }
    // Other kinds leave channels empty and ignore any channels member.
    if (payload.kind == PayloadKind::Samples) {
        const PayloadError error = ReadChannels(document, payload.channels);
        if (error != PayloadError::None) {
            return error;
        }
    }
    const auto items = root.FindMember("items");
    // An empty items array is refused, so every accepted message carries at least one item.
    if (items == root.MemberEnd() || !items->value.IsArray() || items->value.Empty()) {
        return PayloadError::Items;
    }
    return ReadItems(items->value, payload);
}

PayloadError CheckTopic(std::string_view topic, std::string_view prefix, const Payload& payload) {
    // An exact string comparison: a samples message from recorder r1 passes only on the topic that
    // PayloadTopic builds from the prefix, r1 and samples, and fails on any other topic.
    return topic == PayloadTopic(prefix, payload.recorder, payload.kind) ? PayloadError::None
                                                                         : PayloadError::Topic;
}

}  // namespace vantrel
