/*
 * Runs the collector's main loop: it keeps the MQTT subscription connected, polls messages into a
 * queue, and when a store is due hands up to kMaxBatchMessages of them to the database writer as
 * one batch, acknowledging them only afterwards. Broker and database failures are logged through
 * two link states and retried with waits that double from 100 ms to 5 s. A database backoff only
 * postpones storing; polling goes on meanwhile. Pause and the loop check the stop flag often, so
 * shutdown is noticed quickly.
 */
#include "collect/collector.h"

#include <algorithm>
#include <thread>

#include "collect/payload.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollStep{100};
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};
// The broker keeps the session, and the messages queued for it, this long after the collector
// goes away: long enough for a weekend's outage of the collector host.
constexpr uint32_t kSessionExpirySeconds = 7 * 24 * 3600;
constexpr uint16_t kKeepAliveSeconds = 30;
// At most this many messages wait unacknowledged, so one transaction stores at most this many;
// the broker's own in-flight limit (max_inflight_messages) may be lower.
constexpr uint16_t kMaxBatchMessages = 1000;

// The waits run 100, 200, 400, 800, 1600, 3200, then 5000 ms for every later try.
std::chrono::milliseconds NextRetry(std::chrono::milliseconds retry) {
    return std::min(retry * 2, kLongestRetry);
}

SubscriberSettings SubscriberFor(const CollectorSettings& settings) {
    // Prefix "fleet" gives "fleet/+/+"; with group "a" it becomes "$share/a/fleet/+/+", so the
    // broker hands each message to one collector of the group.
    const std::string filter = settings.prefix + "/+/+";
    return SubscriberSettings{
        settings.brokerUrl,
        settings.group.empty() ? filter : "$share/" + settings.group + "/" + filter,
        ConnectRequest{settings.clientId, kKeepAliveSeconds, kSessionExpirySeconds,
                       kMaxBatchMessages}};
}

}  // namespace

CCollector::CCollector(const CollectorSettings& settings, LogWriter log)
    : prefix_(settings.prefix),
      log_(std::move(log)),
      subscriber_(SubscriberFor(settings)),
      writer_(settings.conninfo),
      broker_("Broker " + settings.brokerUrl, log_),
      database_("Database", log_) {}

bool CCollector::Pause(std::chrono::milliseconds duration) const {
    // Sleeps at most one 100 ms step at a time so a stop request is seen within a step; 250 ms
    // sleeps 100, 100, then 50.
    for (auto waited = std::chrono::milliseconds::zero(); waited < duration; waited += kPollStep) {
        if (!keepRunning_->load()) {
            return false;
        }
        std::this_thread::sleep_for(std::min(kPollStep, duration - waited));
    }
    return keepRunning_->load();
}

bool CCollector::StoreBatch() {
    // Only the oldest count messages are handled this round. Refused messages are left out of the
    // batch but still counted, so the loop below acknowledges them too and they are not delivered
    // again.
    const size_t count = std::min<size_t>(pending_.size(), kMaxBatchMessages);
    std::vector<Payload> payloads;
    std::vector<const ReceivedMessage*> sources;
    for (size_t i = 0; i < count; ++i) {
        Payload payload;
        PayloadError error = ParsePayload(pending_[i].payload, payload);
        if (error == PayloadError::None) {
            error = CheckTopic(pending_[i].topic, prefix_, payload);
        }
        if (error != PayloadError::None) {
            log_(LogPriority::Warning,
                 "Message on " + pending_[i].topic + " refused: " + std::string(to_string(error)));
            continue;
        }
        payloads.push_back(std::move(payload));
        sources.push_back(&pending_[i]);
    }
    // A batch whose every message was refused counts as committed, so those messages are still
    // acknowledged.
    WriteResult result = payloads.empty() ? WriteResult::Committed : writer_.Write(payloads);
    if (result == WriteResult::Rejected) {
        // One message spoils the whole transaction: store them one by one to keep the others.
        for (size_t i = 0; i < payloads.size() && result != WriteResult::Unavailable; ++i) {
            result = writer_.Write(std::span(&payloads[i], 1));
            if (result == WriteResult::Rejected) {
                log_(LogPriority::Warning, "Message on " + sources[i]->topic +
                                               " refused by the database: " + writer_.LastError());
            }
        }
    }
    if (result == WriteResult::Unavailable) {
        database_.Down(writer_.LastError());
        return false;
    }
    database_.Up();
    std::string error;
    // Acknowledges in queue order; if an acknowledgement fails, the loop stops and the rest stay
    // at the front for the next round.
    for (size_t i = 0; i < count && subscriber_.Acknowledge(pending_.front().packetId, error);
         ++i) {
        pending_.pop_front();
    }
    return true;
}

void CCollector::Run(const std::atomic<bool>& keepRunning) {
    keepRunning_ = &keepRunning;
    if (writer_.Connect()) {
        database_.Up();
    } else {
        database_.Down(writer_.LastError());
    }
    auto brokerRetry = kFirstRetry;
    auto databaseRetry = kFirstRetry;
    auto nextStore = Clock::time_point{};
    while (keepRunning.load()) {
        std::string error;
        if (!subscriber_.IsConnected()) {
            // The resumed session sends every unacknowledged message again.
            pending_.clear();
            if (!subscriber_.Connect(error)) {
                broker_.Down(error);
                Pause(brokerRetry);
                brokerRetry = NextRetry(brokerRetry);
                continue;
            }
            broker_.Up();
            brokerRetry = kFirstRetry;
        }
        const auto now = Clock::now();
        // nextStore starts at the clock's epoch, so the first batch is due at once; only a failed
        // store moves it into the future.
        const bool storeDue = !pending_.empty() && now >= nextStore;
        // Poll returns at once when a store is due; otherwise it waits one step at most, or less
        // when the retry time comes sooner.
        const auto wait =
            storeDue
                ? std::chrono::milliseconds::zero()
                : std::min(kPollStep, pending_.empty()
                                          ? kPollStep
                                          : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                nextStore - now));
        if (!subscriber_.Poll(wait, pending_, error)) {
            broker_.Down(error);
            continue;
        }
        if (pending_.empty() || Clock::now() < nextStore) {
            continue;
        }
        if (StoreBatch()) {
            databaseRetry = kFirstRetry;
        } else {
            nextStore = Clock::now() + databaseRetry;
            databaseRetry = NextRetry(databaseRetry);
        }
    }
    subscriber_.Disconnect();
}

}  // namespace vantrel
