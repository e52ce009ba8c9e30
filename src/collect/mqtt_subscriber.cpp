/*
 * Runs one MQTT 5 subscriber connection over a CTcpLink. Connect parses the URL, opens the link,
 * exchanges CONNECT and CONNACK through Expect, then sends SUBSCRIBE and waits for its SUBACK. All
 * incoming bytes collect in received_, and complete packets are split off from it. Poll turns
 * PUBLISH packets into ReceivedMessage copies and keeps the connection alive using lastSent_ and
 * lastReceived_, while Acknowledge sends a PUBACK only when the caller asks for one. Failures that
 * go through Fail close the link and drop buffered bytes, after which Connect has to be called
 * again.
 */
#include "collect/mqtt_subscriber.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds the TCP connect, the CONNACK wait and the SUBACK wait, each one separately.
constexpr std::chrono::milliseconds kHandshakeTimeout{10000};
constexpr uint16_t kSubscribePacketId = 1;
constexpr uint8_t kQos1 = 1;
// SUBACK reason codes below this value are granted QoS levels; codes from it upward are refusals.
constexpr uint8_t kFirstFailureReason = 0x80;

}  // namespace

bool SplitBrokerUrl(std::string_view url, std::string& host, std::string& port) {
    for (const std::string_view scheme : {"tcp://", "mqtt://"}) {
        if (!url.starts_with(scheme)) {
            continue;
        }
        const std::string_view rest = url.substr(scheme.size());
        const size_t colon = rest.rfind(':');
        // A bracketed IPv6 address keeps its colons inside the brackets.
        const bool hasPort =
            colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos;
        std::string_view hostPart = hasPort ? rest.substr(0, colon) : rest;
        port = hasPort ? std::string(rest.substr(colon + 1)) : "1883";
        if (hostPart.starts_with('[') && hostPart.ends_with(']')) {
            hostPart = hostPart.substr(1, hostPart.size() - 2);
        }
        host = hostPart;
        // The port must be non-empty and all digits, so a port such as 1883a fails.
        return !host.empty() && !port.empty() &&
               port.find_first_not_of("0123456789") == std::string::npos;
    }
    return false;
}

CMqttSubscriber::CMqttSubscriber(SubscriberSettings settings) : settings_(std::move(settings)) {}

// Returns false so callers can end with return Fail(...). The link is closed and any partial bytes
// are discarded, so nothing from a broken stream is parsed later.
bool CMqttSubscriber::Fail(const std::string& reason, std::string& error) {
    error = reason;
    link_.Close();
    received_.clear();
    return false;
}

bool CMqttSubscriber::Send(const std::vector<uint8_t>& bytes, std::string& error) {
    if (!link_.Send(bytes, error)) {
        return Fail(error, error);
    }
    // Only a successful send resets the keep-alive timing that Poll checks.
    lastSent_ = Clock::now();
    return true;
}

bool CMqttSubscriber::Expect(MqttPacketType type, std::vector<uint8_t>& body, std::string& error) {
    // One deadline covers the whole wait, and each Receive gets only the time that is left.
    const auto deadline = Clock::now() + kHandshakeTimeout;
    while (Clock::now() < deadline) {
        MqttPacket packet;
        size_t size = 0;
        // A packet that is already buffered is used before anything more is read.
        const FrameStatus status = SplitPacket(received_, packet, size);
        if (status == FrameStatus::Invalid) {
            return Fail("malformed packet from the broker", error);
        }
        if (status == FrameStatus::Complete) {
            // If any other packet type arrives first, even a PUBLISH, the connection fails.
            if (packet.type != type) {
                return Fail("unexpected packet from the broker", error);
            }
            // Copied out before the erase, because packet.body points into received_.
            body.assign(packet.body.begin(), packet.body.end());
            received_.erase(received_.begin(), received_.begin() + static_cast<ptrdiff_t>(size));
            return true;
        }
        if (!link_.Receive(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                received_, error)) {
            return Fail(error, error);
        }
    }
    return Fail("the broker did not answer in time", error);
}

bool CMqttSubscriber::Connect(std::string& error) {
    std::string host, port;
    // A bad URL fails before any link is opened, so there is nothing for Fail to close.
    if (!SplitBrokerUrl(settings_.url, host, port)) {
        error = "not a broker URL: " + settings_.url;
        return false;
    }
    // Bytes left over from an earlier connection must not be read as part of this one.
    received_.clear();
    if (!link_.Connect(host, port, kHandshakeTimeout, error)) {
        return false;
    }
    std::vector<uint8_t> body;
    if (!Send(EncodeConnect(settings_.connect), error) ||
        !Expect(MqttPacketType::Connack, body, error)) {
        return false;
    }
    uint8_t reason = 0;
    if (!ParseConnack(body, reason)) {
        return Fail("malformed CONNACK", error);
    }
    // A nonzero reason is a refusal from the broker, reported with its number.
    if (reason != 0) {
        return Fail("connection refused, reason " + std::to_string(reason), error);
    }
    // A resumed session holds the subscription already; subscribing again changes nothing.
    // Messages of the session may come before the SUBACK: they stay in the buffer for Poll.
    if (!Send(EncodeSubscribe(kSubscribePacketId, settings_.filter, kQos1), error)) {
        return false;
    }
    const auto deadline = Clock::now() + kHandshakeTimeout;
    // at marks the first packet not yet examined. Packets before the SUBACK are skipped but left
    // in received_.
    size_t at = 0;
    while (Clock::now() < deadline) {
        MqttPacket packet;
        size_t size = 0;
        const std::span<const uint8_t> rest = std::span<const uint8_t>(received_).subspan(at);
        const FrameStatus status = SplitPacket(rest, packet, size);
        if (status == FrameStatus::Invalid) {
            return Fail("malformed packet from the broker", error);
        }
        if (status == FrameStatus::NeedMore) {
            // Waits in 100 ms steps so the loop rechecks the deadline.
            if (!link_.Receive(std::chrono::milliseconds(100), received_, error)) {
                return Fail(error, error);
            }
            continue;
        }
        if (packet.type != MqttPacketType::Suback) {
            at += size;
            continue;
        }
        uint16_t packetId = 0;
        // A SUBACK whose packet id is not this subscription's also counts as malformed.
        if (!ParseSuback(packet.body, packetId, reason) || packetId != kSubscribePacketId) {
            return Fail("malformed SUBACK", error);
        }
        // Only the SUBACK's bytes are cut out of the middle of the buffer; any earlier PUBLISH
        // packets stay for Poll.
        received_.erase(received_.begin() + static_cast<ptrdiff_t>(at),
                        received_.begin() + static_cast<ptrdiff_t>(at + size));
        if (reason >= kFirstFailureReason) {
            return Fail("subscription to " + settings_.filter + " refused, reason " +
                            std::to_string(reason),
                        error);
        }
        // Starts the keep-alive silence count from this fresh answer.
        lastReceived_ = Clock::now();
        return true;
    }
    return Fail("the broker did not confirm the subscription in time", error);
}

void CMqttSubscriber::Disconnect() {
    std::string ignored;
    // A failed send is ignored, since the link is closed next either way.
    if (link_.IsOpen()) {
        Send(EncodeDisconnect(), ignored);
    }
    link_.Close();
    received_.clear();
}

bool CMqttSubscriber::Poll(std::chrono::milliseconds timeout, std::deque<ReceivedMessage>& messages,
                           std::string& error) {
    // Comparing the size before and after receiving shows whether any byte arrived, and that alone
    // counts as hearing from the broker.
    const size_t before = received_.size();
    if (!link_.Receive(timeout, received_, error)) {
        return Fail(error, error);
    }
    const auto now = Clock::now();
    if (received_.size() > before) {
        lastReceived_ = now;
    }
    // Splits off every complete packet in the buffer; a partial packet at the end waits for the
    // next Poll.
    size_t at = 0;
    while (true) {
        MqttPacket packet;
        size_t size = 0;
        const FrameStatus status =
            SplitPacket(std::span<const uint8_t>(received_).subspan(at), packet, size);
        if (status == FrameStatus::Invalid) {
            return Fail("malformed packet from the broker", error);
        }
        if (status == FrameStatus::NeedMore) {
            break;
        }
        at += size;
        if (packet.type == MqttPacketType::Disconnect) {
            // The reason code is the first body byte; an empty body counts as 0.
            const int reason = packet.body.empty() ? 0 : packet.body[0];
            return Fail("disconnected by the broker, reason " + std::to_string(reason), error);
        }
        if (packet.type != MqttPacketType::Publish) {
            continue;  // PINGRESP, or a SUBACK of an earlier attempt
        }
        PublishView publish;
        if (!ParsePublish(packet, publish)) {
            return Fail("malformed PUBLISH from the broker", error);
        }
        // Topic and payload are copied because the erase below invalidates the views. Messages
        // appended before a later failure in this loop remain in messages.
        messages.push_back(ReceivedMessage{std::string(publish.topic), std::string(publish.payload),
                                           publish.packetId});
    }
    // A single erase removes all the consumed packets.
    received_.erase(received_.begin(), received_.begin() + static_cast<ptrdiff_t>(at));

    // The broker hears from the collector at least every half keep-alive, and a broker that
    // stays silent for two keep-alive periods after a ping is taken as gone.
    const std::chrono::seconds keepAlive(settings_.connect.keepAliveSeconds);
    // With a keep-alive of 60 s, a PINGREQ goes out once 30 s pass without a send, and more than
    // 120 s without any received byte fails the connection. A keep-alive of 0 turns both checks
    // off.
    if (keepAlive.count() > 0) {
        if (now - lastReceived_ > 2 * keepAlive) {
            return Fail("the broker stopped answering", error);
        }
        if (now - lastSent_ > keepAlive / 2 && !Send(EncodePingreq(), error)) {
            return false;
        }
    }
    return true;
}

bool CMqttSubscriber::Acknowledge(uint16_t packetId, std::string& error) {
    // QoS 0 messages carry packet id 0 and need no PUBACK, so they succeed without sending
    // anything.
    return packetId == 0 || Send(EncodePuback(packetId), error);
}

}  // namespace vantrel
