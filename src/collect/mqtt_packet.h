#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The MQTT 5 packets a subscriber exchanges with its broker, as pure functions over bytes.
// The collector speaks MQTT itself because it must acknowledge each message only after the
// database transaction holding it has committed, and the client libraries of this platform
// acknowledge a QoS 1 message as soon as it arrives.

enum class MqttPacketType : uint8_t {
    Connect = 1,
    Connack = 2,
    Publish = 3,
    Puback = 4,
    Subscribe = 8,
    Suback = 9,
    Pingreq = 12,
    Pingresp = 13,
    Disconnect = 14,
};

enum class FrameStatus { Invalid, Complete, NeedMore };

struct MqttPacket {
    MqttPacketType type{};
    uint8_t flags = 0;  // the low four bits of the first byte
    std::span<const uint8_t> body;
};

// The largest packet the collector accepts, told to the broker in CONNECT so that it never
// sends a larger one. A recorder's largest message (50 samples of 36 channels while its spool
// drains) is about 16 KiB; with up to 1000 messages held until their batch commits, this also
// bounds what a batch can hold in memory.
inline constexpr uint32_t kMaxMqttPacketBytes = 1024 * 1024;

// Splits the next packet off the front of data: Complete with packet and size, NeedMore when
// data ends inside it, Invalid when no MQTT packet can start this way.
FrameStatus SplitPacket(std::span<const uint8_t> data, MqttPacket& packet, size_t& size);

struct ConnectRequest {
    std::string clientId;
    uint16_t keepAliveSeconds = 0;
    uint32_t sessionExpirySeconds = 0;
    uint16_t receiveMaximum = 0;  // how many unacknowledged messages the broker may send
};

std::vector<uint8_t> EncodeConnect(const ConnectRequest& request);
std::vector<uint8_t> EncodeSubscribe(uint16_t packetId, std::string_view filter, uint8_t qos);
std::vector<uint8_t> EncodePuback(uint16_t packetId);
std::vector<uint8_t> EncodePingreq();
std::vector<uint8_t> EncodeDisconnect();

// The reason code of a CONNACK (0: accepted); false when the body is malformed.
bool ParseConnack(std::span<const uint8_t> body, uint8_t& reason);
// The packet id and first reason code of a SUBACK (granted QoS, or >= 0x80 for a refusal).
bool ParseSuback(std::span<const uint8_t> body, uint16_t& packetId, uint8_t& reason);

struct PublishView {
    std::string_view topic;
    uint8_t qos = 0;
    uint16_t packetId = 0;  // 0 for QoS 0
    std::string_view payload;
};

bool ParsePublish(const MqttPacket& packet, PublishView& publish);

}  // namespace vantrel
