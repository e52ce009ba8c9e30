/*
 * Tests the MQTT packet code on hand-written bytes. It covers framing whole packets out of a
 * received stream, reading PUBLISH, CONNACK and SUBACK bodies, encoding the packets the collector
 * sends, and splitting broker URLs into host and port. Each table pairs an input with the status
 * or fields expected.
 */
#include "collect/mqtt_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/mqtt_subscriber.h"

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

// A QoS 1 PUBLISH of "a/b" with packet id 0x0102, one property (content type "j") and "hi".
const Bytes kPublish = {0x32, 0x0e, 0x00, 0x03, 'a',  'b', '/', 0x01,
                        0x02, 0x04, 0x03, 0x00, 0x01, 'j', 'h', 'i'};

// Only a Complete status sets size, the byte count of the one whole packet, and any bytes after
// it, as in the PINGRESP case, are not counted. Incomplete input gives NeedMore, malformed input
// Invalid, and neither has a size to check.
TEST(MqttPacketTest, SplitsOnlyWholePackets) {
    const struct {
        const char* what;
        Bytes data;
        FrameStatus status;
        size_t size;
    } cases[] = {
        {"empty", {}, FrameStatus::NeedMore, 0},
        {"length cut short", {0x30, 0x80}, FrameStatus::NeedMore, 0},
        {"body cut short", {0x30, 0x03, 0x00}, FrameStatus::NeedMore, 0},
        {"PINGRESP and more", {0xd0, 0x00, 0x30}, FrameStatus::Complete, 2},
        {"five length bytes", {0x30, 0xff, 0xff, 0xff, 0xff, 0x01}, FrameStatus::Invalid, 0},
        {"type 0", {0x00, 0x00}, FrameStatus::Invalid, 0},
        {"beyond the packet limit", {0x30, 0x81, 0x80, 0x40}, FrameStatus::Invalid, 0},
        {"two-byte length", {0x30, 0x80, 0x01}, FrameStatus::NeedMore, 0},
    };
    for (const auto& c : cases) {
        MqttPacket packet;
        size_t size = 0;
        EXPECT_EQ(SplitPacket(c.data, packet, size), c.status) << c.what;
        if (c.status == FrameStatus::Complete) {
            EXPECT_EQ(size, c.size) << c.what;
        }
    }
}

TEST(MqttPacketTest, ReadsPublishTopicIdAndPayloadPastProperties) {
    MqttPacket packet;
    size_t size = 0;
    ASSERT_EQ(SplitPacket(kPublish, packet, size), FrameStatus::Complete);
    PublishView publish;
    ASSERT_TRUE(ParsePublish(packet, publish));
    EXPECT_EQ(publish.topic, "ab/");
    EXPECT_EQ(publish.qos, 1);
    EXPECT_EQ(publish.packetId, 0x0102);
    EXPECT_EQ(publish.payload, "hi");

    // QoS 0 has no packet id; QoS 3 and packet id 0 do not exist; a topic longer than the body.
    const struct {
        Bytes data;
        bool valid;
    } cases[] = {
        {{0x30, 0x06, 0x00, 0x01, 't', 0x00, 'x', 'y'}, true},
        {{0x36, 0x06, 0x00, 0x01, 't', 0x00, 'x', 'y'}, false},
        {{0x32, 0x06, 0x00, 0x01, 't', 0x00, 0x00, 0x00}, false},
        {{0x30, 0x03, 0x00, 0x09, 't'}, false},
        {{0x30, 0x04, 0x00, 0x01, 't', 0x05}, false},  // properties longer than the body
    };
    for (const auto& c : cases) {
        // Every case frames as Complete, so a false result comes from ParsePublish itself and not
        // from the framing.
        ASSERT_EQ(SplitPacket(c.data, packet, size), FrameStatus::Complete);
        EXPECT_EQ(ParsePublish(packet, publish), c.valid);
    }
}

TEST(MqttPacketTest, ConnectAsksForAPersistentSessionAndAcknowledgementsAreBare) {
    const Bytes connect = EncodeConnect(ConnectRequest{"c1", 30, 604800, 1000});
    const Bytes expected = {0x10, 0x1c, 0x00, 0x04, 'M',  'Q',  'T',  'T',  0x05, 0x00,
                            0x00, 0x1e, 0x0d, 0x11, 0x00, 0x09, 0x3a, 0x80, 0x21, 0x03,
                            0xe8, 0x27, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02, 'c',  '1'};
    // The whole encoding is pinned, properties included, so any change in field order, width or
    // value fails here.
    EXPECT_EQ(connect, expected);
    // A PUBACK holds only the packet id, high byte first, with no reason code or properties.
    EXPECT_EQ(EncodePuback(0x0102), (Bytes{0x40, 0x02, 0x01, 0x02}));
    // Only the fixed header byte of SUBSCRIBE is checked here.
    EXPECT_EQ(EncodeSubscribe(1, "$share/g/v/+/+", 1).front(), 0x82);
}

TEST(MqttPacketTest, ReadsConnackAndSubackReasons) {
    uint8_t reason = 0xff;
    // A CONNACK body with properties and a bare refusal both parse; a single byte is too short.
    EXPECT_TRUE(ParseConnack(Bytes{0x01, 0x00, 0x00}, reason));
    EXPECT_EQ(reason, 0);
    EXPECT_TRUE(ParseConnack(Bytes{0x00, 0x87}, reason));  // refused without properties
    EXPECT_EQ(reason, 0x87);
    EXPECT_FALSE(ParseConnack(Bytes{0x00}, reason));
    uint16_t packetId = 0;
    // A SUBACK body gives the packet id and then the first reason; a body that stops before the
    // reason fails.
    EXPECT_TRUE(ParseSuback(Bytes{0x00, 0x01, 0x00, 0x01}, packetId, reason));
    EXPECT_EQ(packetId, 1);
    EXPECT_EQ(reason, 1);
    EXPECT_FALSE(ParseSuback(Bytes{0x00, 0x01, 0x00}, packetId, reason));
}

TEST(MqttPacketTest, BrokerUrls) {
    // A missing port becomes 1883 and the brackets around an IPv6 host are removed. An ssl scheme,
    // an empty host or a port that is not a number is refused.
    const struct {
        const char* url;
        bool valid;
        const char* host;
        const char* port;
    } cases[] = {
        {"tcp://127.0.0.1:1884", true, "127.0.0.1", "1884"},
        {"mqtt://broker", true, "broker", "1883"},
        {"mqtt://[::1]:1885", true, "::1", "1885"},
        {"ssl://broker:8883", false, "", ""},
        {"tcp://:1883", false, "", ""},
        {"tcp://broker:x", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string host, port;
        EXPECT_EQ(SplitBrokerUrl(c.url, host, port), c.valid) << c.url;
        // Host and port are compared only for valid URLs.
        if (c.valid) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

}  // namespace
}  // namespace vantrel
