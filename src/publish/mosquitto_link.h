#pragma once

#include "publish/publish_link.h"
#include "publish/publish_settings.h"

struct mosquitto;

namespace vantrel {

// The link over libmosquitto: MQTT 3.1.1 with a clean session, QoS 1, TLS for mqtts://.
// Unacknowledged messages of a lost connection are not resent by the library: the publisher
// sends them again from its spool. A client that cannot be set up as the settings ask (TLS
// above all) never connects: each attempt fails with the reason.
class CMosquittoLink : public CPublishLink {
  public:
    explicit CMosquittoLink(const PublishSettings& settings);
    ~CMosquittoLink() override;

    bool Connect(std::string& reason) override;
    bool Publish(std::string_view topic, std::string_view payload, int32_t& id) override;
    void Service(int32_t timeoutMs, CPublishLinkEvents& events) override;
    void Disconnect() override;

  private:
    static void ConnectCallback(mosquitto* client, void* self, int result);
    static void PublishCallback(mosquitto* client, void* self, int id);
    void Lost(std::string_view reason);
    // Makes and sets up the client; the reason it cannot be used, or empty.
    std::string SetUp();

    PublishSettings settings_;
    BrokerAddress address_;
    mosquitto* client_ = nullptr;
    std::string setupFault_;
    bool connected_ = false;  // a CONNACK arrived and nothing was lost since
    bool attempting_ = false;
    CPublishLinkEvents* events_ = nullptr;  // during Service only
};

}  // namespace vantrel
