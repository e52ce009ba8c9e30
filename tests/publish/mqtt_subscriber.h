#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct mosquitto;

namespace vantrel::test {

// Delivery waits are generous: the broker, the publisher and the subscriber may all be
// reconnecting.
inline constexpr auto kDeliveryLimit = std::chrono::seconds(60);

// A subscriber to "vantrel/#" with a persistent session, so the broker keeps its subscription
// and queues what arrives while it reconnects. It keeps every item's seq with the ts it came
// with and how often it came.
class CSubscriber {
  public:
    struct Item {
        std::string ts;
        int copies = 0;
        bool tsChanged = false;  // a later copy carried another ts: a number was used twice
    };

    explicit CSubscriber(int32_t port);
    ~CSubscriber();
    CSubscriber(const CSubscriber&) = delete;
    CSubscriber& operator=(const CSubscriber&) = delete;

    bool WaitSubscribed();
    // Waits until seqs 1..count have all arrived.
    bool WaitFor(uint64_t count);
    std::map<uint64_t, Item> Items();
    // "seq" or "seqxN" for each seq, for failure messages.
    std::string Summary();

  private:
    void Take(const std::string& payload);

    mosquitto* client_ = nullptr;
    std::mutex lock_;
    std::condition_variable changed_;
    bool subscribed_ = false;
    std::map<uint64_t, Item> items_;
};

}  // namespace vantrel::test
