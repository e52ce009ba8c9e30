#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// What a link reports from its network work.
class CPublishLinkEvents {
  public:
    virtual ~CPublishLinkEvents() = default;
    virtual void OnConnected() = 0;
    // The connection ended or an attempt failed; reason is for the log.
    virtual void OnLost(std::string_view reason) = 0;
    // The broker acknowledged the message published with this id (PUBACK of QoS 1).
    virtual void OnAcknowledged(int32_t id) = 0;
};

// The connection to the broker, used by the publisher thread only. A small seam so that the
// spool and sending rules are tested without a broker.
class CPublishLink {
  public:
    virtual ~CPublishLink() = default;
    // Starts a connection attempt; its outcome arrives through Service. False with the reason
    // when the attempt could not even start.
    virtual bool Connect(std::string& reason) = 0;
    // Queues one QoS 1 message; id names it in OnAcknowledged. False when the link is down.
    virtual bool Publish(std::string_view topic, std::string_view payload, int32_t& id) = 0;
    // Does the network work, waiting at most timeoutMs for something to happen, and reports
    // what happened to events.
    virtual void Service(int32_t timeoutMs, CPublishLinkEvents& events) = 0;
    virtual void Disconnect() = 0;
};

}  // namespace vantrel
