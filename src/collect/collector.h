#pragma once

#include <MQTTClient.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "collect/database_writer.h"
#include "collect/link_state.h"

namespace vantrel {

struct CollectorSettings {
    std::string brokerUrl;  // tcp://host:port or mqtt://host:port
    std::string conninfo;   // libpq connection string
    std::string prefix;     // the recorders' topic prefix
    std::string group;      // collectors of one group share the fleet's messages
    std::string clientId;   // names the broker session that keeps messages while away
};

// Subscribes to the fleet's topics in a persistent MQTT 5 session and stores every message.
// The MQTT client acknowledges a message when its callback returns, so the callback returns
// only once the message's transaction is committed: a message is acknowledged after its
// batch is stored, and the broker keeps everything after it while the database is away.
class CCollector {
  public:
    using LogWriter = std::function<void(const std::string& line)>;

    CCollector(CollectorSettings settings, LogWriter log);

    // Runs until keepRunning turns false; false when the MQTT client cannot be made (a bad URL).
    bool Run(const std::atomic<bool>& keepRunning);

  private:
    static int OnMessage(void* context, char* topic, int topicLength, MQTTClient_message* message);
    // True when the message is stored or refused for good (acknowledge it); false when asked to
    // stop before it could be stored (leave it to the broker).
    bool Store(std::string_view topic, std::string_view text);
    bool ConnectBroker(MQTTClient client, std::string& error);
    // Waits in short steps; false when asked to stop meanwhile.
    bool Pause(std::chrono::milliseconds duration) const;

    CollectorSettings settings_;
    LogWriter log_;
    CDatabaseWriter writer_;
    CLinkState broker_;
    CLinkState database_;  // used by the MQTT client's callback thread once Run has started it
    const std::atomic<bool>* keepRunning_ = nullptr;
};

// The broker URL in the form the MQTT client library takes.
std::string ClientBrokerUrl(std::string_view url);

}  // namespace vantrel
