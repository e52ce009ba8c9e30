#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "collect/mqtt_packet.h"
#include "collect/tcp_link.h"

namespace vantrel {

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    uint16_t packetId = 0;  // 0: QoS 0, nothing to acknowledge
};

struct SubscriberSettings {
    std::string url;     // tcp://HOST:PORT or mqtt://HOST:PORT
    std::string filter;  // the topic filter, e.g. a shared subscription
    ConnectRequest connect;
};

// Splits a broker URL into host and port; false when it is not tcp:// or mqtt:// with a host.
bool SplitBrokerUrl(std::string_view url, std::string& host, std::string& port);

// One subscriber session with an MQTT 5 broker. Messages are acknowledged only when the
// caller says so, after it has stored them; until then the broker keeps them in the session,
// and gives them again after a reconnection.
class CMqttSubscriber {
  public:
    explicit CMqttSubscriber(SubscriberSettings settings);

    // Connects, resumes or opens the session and subscribes; false with the reason.
    bool Connect(std::string& error);
    bool IsConnected() const { return link_.IsOpen(); }
    void Disconnect();

    // Waits up to timeout for traffic, appends the messages that arrived, and keeps the
    // connection alive; false with the reason when the connection is lost.
    bool Poll(std::chrono::milliseconds timeout, std::deque<ReceivedMessage>& messages,
              std::string& error);
    bool Acknowledge(uint16_t packetId, std::string& error);

  private:
    bool Send(const std::vector<uint8_t>& bytes, std::string& error);
    // Waits for one packet of the given type, handling nothing else meanwhile.
    bool Expect(MqttPacketType type, std::vector<uint8_t>& body, std::string& error);
    bool Fail(const std::string& reason, std::string& error);

    SubscriberSettings settings_;
    CTcpLink link_;
    std::vector<uint8_t> received_;
    std::chrono::steady_clock::time_point lastSent_{};
    std::chrono::steady_clock::time_point lastReceived_{};
};

}  // namespace vantrel
