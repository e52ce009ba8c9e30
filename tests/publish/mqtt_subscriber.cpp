#include "mqtt_subscriber.h"

#include <mosquitto.h>

namespace vantrel::test {
namespace {

// Take finds each item by these keys and needs the seq number to be followed immediately by the ts
// key.
constexpr std::string_view kSeqKey = "\"seq\":";
constexpr std::string_view kTsKey = ",\"ts\":\"";

}  // namespace

CSubscriber::CSubscriber(int32_t port) {
    mosquitto_lib_init();
    // A fixed client id with clean_session false lets the broker find the same session after a
    // reconnect.
    client_ = mosquitto_new("vantrel-test-subscriber", false, this);
    mosquitto_connect_callback_set(client_, [](mosquitto* client, void*, int result) {
        if (result == 0) {
            mosquitto_subscribe(client, nullptr, "vantrel/#", 1);
        }
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
        auto* subscriber = static_cast<CSubscriber*>(self);
        std::lock_guard hold(subscriber->lock_);
        subscriber->subscribed_ = true;
        subscriber->changed_.notify_all();
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self,
                                               const mosquitto_message* message) {
        static_cast<CSubscriber*>(self)->Take(std::string(
            static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen)));
    });
    // Retries every second, without letting the delay grow.
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    mosquitto_connect(client_, "127.0.0.1", port, 30);
    mosquitto_loop_start(client_);
}

CSubscriber::~CSubscriber() {
    // The network thread ends by itself after a disconnect; forcing it would cancel it while
    // it may hold the client's locks.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

bool CSubscriber::WaitSubscribed() {
    std::unique_lock hold(lock_);
    // Returns false if the subscription was not acknowledged within the limit.
    return changed_.wait_for(hold, kDeliveryLimit, [this] { return subscribed_; });
}

bool CSubscriber::WaitFor(uint64_t count) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, kDeliveryLimit, [&] {
        // A gap anywhere below count keeps the wait going, not only a short total.
        for (uint64_t seq = 1; seq <= count; ++seq) {
            if (items_.count(seq) == 0) {
                return false;
            }
        }
        return true;
    });
}

std::map<uint64_t, CSubscriber::Item> CSubscriber::Items() {
    std::lock_guard hold(lock_);
    return items_;
}

std::string CSubscriber::Summary() {
    std::string text = "seen:";
    for (const auto& [seq, item] : Items()) {
        text += " " + std::to_string(seq);
        if (item.copies > 1) {
            text += "x" + std::to_string(item.copies);
        }
    }
    return text;
}

void CSubscriber::Take(const std::string& payload) {
    std::lock_guard hold(lock_);
    for (size_t at = payload.find(kSeqKey); at != std::string::npos;
         at = payload.find(kSeqKey, at + 1)) {
        size_t end = 0;
        // end is the number of digits parsed, which locates the ts value after the key.
        const uint64_t seq = std::stoull(payload.substr(at + kSeqKey.size()), &end);
        const size_t ts = at + kSeqKey.size() + end + kTsKey.size();
        const std::string text = payload.substr(ts, payload.find('"', ts) - ts);
        Item& item = items_[seq];
        // The first copy sets ts; a later copy with a different ts marks the seq as reused.
        if (item.copies++ == 0) {
            item.ts = text;
        } else if (item.ts != text) {
            item.tsChanged = true;
        }
    }
    changed_.notify_all();
}

}  // namespace vantrel::test
