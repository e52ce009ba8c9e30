/*
 * Encodes the few MQTT 5 packets a subscriber sends and decodes the ones it reads, working on
 * plain byte vectors and spans with no state of its own. Each encoder builds a body with the Put
 * helpers and passes it to Frame, which adds the type-and-flags byte and the variable byte length
 * in front. SplitPacket does the reverse on a receive buffer, and the Parse functions then read
 * the body of a packet it has split off. Every decoded span or string_view points into the
 * caller's buffer, so it must be used or copied before that buffer changes.
 */
#include "collect/mqtt_packet.h"

namespace vantrel {
namespace {

constexpr uint8_t kProtocolVersion = 5;
constexpr size_t kMaxLengthBytes = 4;  // a variable byte integer has at most four bytes
// MQTT 5 property identifiers; each is written as one byte followed by its value, which is four
// bytes big-endian for session expiry and maximum packet size and two for receive maximum.
constexpr uint8_t kPropertySessionExpiry = 0x11;
constexpr uint8_t kPropertyReceiveMaximum = 0x21;
constexpr uint8_t kPropertyMaximumPacketSize = 0x27;
constexpr uint8_t kSubscribeFlags = 0x2;  // fixed by the protocol for SUBSCRIBE
// The QoS takes two flag bits, so 3 can be encoded but is not a valid level.
constexpr uint8_t kMaxQos = 2;

// Big-endian, like every MQTT two-byte integer: 0x1234 gives 0x12 then 0x34.
void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Seven bits per byte, least significant group first, with the high bit set while more bytes
// follow: 321 gives 0xC1 (65 with the continuation bit) then 0x02.
void PutVarint(std::vector<uint8_t>& out, uint32_t value) {
    do {
        uint8_t byte = value % 128;
        value /= 128;
        out.push_back(value > 0 ? byte | 0x80 : byte);
    } while (value > 0);
}

// A two-byte length, then the raw bytes, with no terminator.
void PutString(std::vector<uint8_t>& out, std::string_view text) {
    PutU16(out, static_cast<uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> Frame(MqttPacketType type, uint8_t flags, const std::vector<uint8_t>& body) {
    // The type goes in the high nibble and the flags in the low one: SUBSCRIBE (8) with flags 2
    // gives 0x82.
    std::vector<uint8_t> out{static_cast<uint8_t>(static_cast<uint8_t>(type) << 4 | flags)};
    PutVarint(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Reads a variable byte integer: Complete, NeedMore or Invalid (more than four bytes).
FrameStatus ReadVarint(std::span<const uint8_t> data, size_t& at, uint32_t& value) {
    value = 0;
    // Byte i supplies bits 7*i and up, so four bytes reach 28 bits, and a continuation bit on the
    // fourth byte gives Invalid. On NeedMore, at has already moved past the bytes read, so callers
    // retry from their own starting offset.
    for (size_t i = 0; i < kMaxLengthBytes; ++i) {
        if (at >= data.size()) {
            return FrameStatus::NeedMore;
        }
        const uint8_t byte = data[at++];
        value |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0) {
            return FrameStatus::Complete;
        }
    }
    return FrameStatus::Invalid;
}

bool ReadU16(std::span<const uint8_t> body, size_t& at, uint16_t& value) {
    // Comparing at with the size first keeps size minus at from wrapping around when at is past
    // the end.
    if (at > body.size() || body.size() - at < 2) {
        return false;
    }
    value = static_cast<uint16_t>(body[at] << 8 | body[at + 1]);
    at += 2;
    return true;
}

// Skips a property block; the subscriber needs none of the broker's properties.
bool SkipProperties(std::span<const uint8_t> body, size_t& at) {
    uint32_t length = 0;
    if (at > body.size()) {
        return false;
    }
    // The declared block length must fit in the bytes that remain; at then jumps past the block
    // without reading it.
    if (ReadVarint(body, at, length) != FrameStatus::Complete || body.size() - at < length) {
        return false;
    }
    at += length;
    return true;
}

}  // namespace

FrameStatus SplitPacket(std::span<const uint8_t> data, MqttPacket& packet, size_t& size) {
    if (data.empty()) {
        return FrameStatus::NeedMore;
    }
    // Byte 0 is the type-and-flags byte, and the remaining length starts at byte 1. A NeedMore or
    // Invalid from reading the length is passed straight back.
    size_t at = 1;
    uint32_t length = 0;
    const FrameStatus status = ReadVarint(data, at, length);
    if (status != FrameStatus::Complete) {
        return status;
    }
    const uint8_t type = data[0] >> 4;
    // Type 0 is reserved. An oversized length is refused before its bytes arrive, so the buffer
    // never waits for a packet above the limit.
    if (type == 0 || length > kMaxMqttPacketBytes) {
        return FrameStatus::Invalid;
    }
    // Here at is at most data.size(), because the length read completed. For example, 0x30 0x05
    // followed by three bytes gives NeedMore until all five body bytes are in.
    if (data.size() - at < length) {
        return FrameStatus::NeedMore;
    }
    packet.type = static_cast<MqttPacketType>(type);
    packet.flags = data[0] & 0x0f;
    // The body is a view into data, and size covers the header plus the body, so the caller can
    // drop exactly this packet.
    packet.body = data.subspan(at, length);
    size = at + length;
    return FrameStatus::Complete;
}

std::vector<uint8_t> EncodeConnect(const ConnectRequest& request) {
    std::vector<uint8_t> body;
    PutString(body, "MQTT");
    body.push_back(kProtocolVersion);
    body.push_back(0);  // no clean start, will, user name or password: the session carries on
    PutU16(body, request.keepAliveSeconds);
    // The properties are built separately because their total length, as a variable byte integer,
    // must come before them.
    std::vector<uint8_t> properties;
    properties.push_back(kPropertySessionExpiry);
    PutU32(properties, request.sessionExpirySeconds);
    properties.push_back(kPropertyReceiveMaximum);
    PutU16(properties, request.receiveMaximum);
    properties.push_back(kPropertyMaximumPacketSize);
    // Announces the same limit that SplitPacket enforces on incoming packets.
    PutU32(properties, kMaxMqttPacketBytes);
    PutVarint(body, static_cast<uint32_t>(properties.size()));
    body.insert(body.end(), properties.begin(), properties.end());
    PutString(body, request.clientId);
    return Frame(MqttPacketType::Connect, 0, body);
}

std::vector<uint8_t> EncodeSubscribe(uint16_t packetId, std::string_view filter, uint8_t qos) {
    std::vector<uint8_t> body;
    PutU16(body, packetId);
    body.push_back(0);  // no properties
    PutString(body, filter);
    // The subscription options byte holds only the maximum QoS; every other option bit is zero.
    body.push_back(qos);
    return Frame(MqttPacketType::Subscribe, kSubscribeFlags, body);
}

std::vector<uint8_t> EncodePuback(uint16_t packetId) {
    std::vector<uint8_t> body;
    PutU16(body, packetId);  // without a reason code: success
    return Frame(MqttPacketType::Puback, 0, body);
}

std::vector<uint8_t> EncodePingreq() {
    return Frame(MqttPacketType::Pingreq, 0, {});
}

std::vector<uint8_t> EncodeDisconnect() {
    return Frame(MqttPacketType::Disconnect, 0, {});
}

bool ParseConnack(std::span<const uint8_t> body, uint8_t& reason) {
    if (body.size() < 2) {
        return false;
    }
    // Byte 0 holds the acknowledge flags, which are not read; byte 1 is the reason code.
    reason = body[1];
    size_t at = 2;
    // A refusal may come without properties; an acceptance carries a property block.
    return reason != 0 || SkipProperties(body, at);
}

bool ParseSuback(std::span<const uint8_t> body, uint16_t& packetId, uint8_t& reason) {
    size_t at = 0;
    // The body is the packet id, then the property block, then at least one reason code byte. Only
    // the first reason code is returned; EncodeSubscribe sends a single filter.
    if (!ReadU16(body, at, packetId) || !SkipProperties(body, at) || at >= body.size()) {
        return false;
    }
    reason = body[at];
    return true;
}

bool ParsePublish(const MqttPacket& packet, PublishView& publish) {
    if (packet.type != MqttPacketType::Publish) {
        return false;
    }
    // The QoS sits in bits 1 and 2 of the flags; a value of 3 is refused below.
    publish.qos = (packet.flags >> 1) & 0x3;
    if (publish.qos > kMaxQos) {
        return false;
    }
    size_t at = 0;
    uint16_t topicLength = 0;
    // The topic length must fit inside the body. Topic and payload are views into packet.body.
    if (!ReadU16(packet.body, at, topicLength) || packet.body.size() - at < topicLength) {
        return false;
    }
    publish.topic =
        std::string_view(reinterpret_cast<const char*>(packet.body.data() + at), topicLength);
    at += topicLength;
    publish.packetId = 0;
    // Only QoS 1 and 2 carry a packet id, and 0 is not a valid one. For QoS 0, packetId stays 0,
    // which Acknowledge treats as nothing to send.
    if (publish.qos > 0 && (!ReadU16(packet.body, at, publish.packetId) || publish.packetId == 0)) {
        return false;
    }
    if (!SkipProperties(packet.body, at)) {
        return false;
    }
    // Everything after the properties is the payload, which may be empty.
    publish.payload = std::string_view(reinterpret_cast<const char*>(packet.body.data() + at),
                                       packet.body.size() - at);
    return true;
}

}  // namespace vantrel
