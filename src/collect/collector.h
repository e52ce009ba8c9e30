#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "collect/collect_log.h"
#include "collect/database_writer.h"
#include "collect/link_state.h"
#include "collect/mqtt_subscriber.h"

namespace vantrel {

struct CollectorSettings {
    std::string brokerUrl;  // tcp://host:port or mqtt://host:port
    std::string conninfo;   // libpq connection string
    std::string prefix;     // the recorders' topic prefix
    std::string group;      // collectors of one group share the fleet's messages; empty: all
    std::string clientId;   // names the broker session that keeps messages while away
};

// Takes the fleet's messages from a persistent MQTT 5 session (a plain subscription, or a
// shared one when several collectors split the fleet) and stores them in batches: whatever
// has arrived is written in one transaction, and only then acknowledged. While the database is away
// the batch waits and the broker keeps the rest; a collector that dies before a commit leaves its
// messages to the broker's session.
class CCollector {
  public:
    CCollector(const CollectorSettings& settings, LogWriter log);

    // Runs until keepRunning turns false.
    void Run(const std::atomic<bool>& keepRunning);

  private:
    // Stores the oldest waiting messages as one batch and acknowledges them; false when the
    // database is unavailable (they wait for the next try).
    bool StoreBatch();
    // Waits in short steps; false when asked to stop meanwhile.
    bool Pause(std::chrono::milliseconds duration) const;

    std::string prefix_;
    LogWriter log_;
    CMqttSubscriber subscriber_;
    CDatabaseWriter writer_;
    CLinkState broker_;
    CLinkState database_;
    std::deque<ReceivedMessage> pending_;
    const std::atomic<bool>* keepRunning_ = nullptr;
};

}  // namespace vantrel
