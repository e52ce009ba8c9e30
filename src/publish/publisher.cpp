/*
 * Runs the publisher thread's loop over a broker link: each round attempts a connection when one
 * is due, sends spooled messages in sequence order as batches, services the network and syncs the
 * spool about once a second. Link callbacks are reported through Service on this same thread, so
 * connection bookkeeping needs no lock. Only the state and last error, which Status reads from
 * other threads, are kept under lock_. Acknowledged message ids map back to sequence ranges that
 * the spool is told of, and failed attempts back off from 500 ms up to 5 s.
 */
#include "publish/publisher.h"

#include <algorithm>
#include <chrono>

#include "publish/payload.h"
#include "storage/log.h"

namespace vantrel {

const char* to_string(PublishLinkState state) {
    switch (state) {
        case PublishLinkState::Connecting:
            return "connecting";
        case PublishLinkState::Up:
            return "up";
        case PublishLinkState::Down:
            return "down";
    }
    return "down";
}

CPublisher::CPublisher(CSpool& spool, std::unique_ptr<CPublishLink> link, std::string broker,
                       Clock clock)
    : spool_(spool), link_(std::move(link)), broker_(std::move(broker)), clock_(std::move(clock)) {
    lastSyncMs_ = clock_();
    // Takes the spool's drop count as the baseline, so drops from earlier runs are neither logged
    // nor counted in the next outage line.
    droppedBefore_ = spool_.Depth().dropped;
}

CPublisher::~CPublisher() {
    // The thread must end before the spool is synced and the link disconnected, because Run uses
    // both.
    running_ = 0;
    if (thread_.joinable()) {
        thread_.join();
    }
    spool_.Sync();
    link_->Disconnect();
}

void CPublisher::Start() {
    running_ = 1;
    thread_ = std::thread([this] { Run(); });
}

void CPublisher::Run() {
    while (running_ != 0) {
        Step(kServiceMs);
        if (!attempting_ && Status().state != PublishLinkState::Up) {
            // Nothing on the network to wait for until the next attempt.
            std::this_thread::sleep_for(std::chrono::milliseconds(kServiceMs));
        }
    }
}

void CPublisher::Step(int32_t waitMs) {
    const int64_t now = clock_();
    bool up = false;
    {
        MutexLock hold(lock_);
        up = state_ == PublishLinkState::Up;
    }
    // A new attempt starts only when the link is down, no attempt is pending, and the backoff time
    // has passed.
    if (!up && !attempting_ && now >= nextAttemptMs_) {
        std::string reason;
        // A started attempt stays pending until OnConnected or OnLost; one that cannot start goes
        // through Down, which sets the next backoff.
        attempting_ = link_->Connect(reason);
        if (!attempting_) {
            Down(reason);
        }
    }
    // Sending before Service lets freshly spooled messages leave this round; sending again after
    // it fills slots freed by acknowledgements or opened by a new connection.
    Send();
    link_->Service(waitMs, *this);
    Send();
    NoteDrops();
    if (clock_() - lastSyncMs_ >= kSyncIntervalMs) {
        lastSyncMs_ = clock_();
        spool_.Sync();
    }
}

PublishStatus CPublisher::Status() const {
    PublishStatus status;
    {
        MutexLock hold(lock_);
        status.state = state_;
        status.lastError = lastError_;
    }
    status.broker = broker_;
    status.depth = spool_.Depth();
    status.nowMs = clock_();
    return status;
}

bool CPublisher::NextBatch(SpoolMessage& batch) {
    if (!spool_.Read(sendFrom_, batch)) {
        return false;
    }
    SpoolMessage next;
    // Merges further messages of the same topic while fewer than 50 items and 256 KiB are
    // gathered. The item check counts the next message, so 49 items plus a 3-item events message
    // stay apart. The byte check runs before each merge, so the payload can grow past the limit by
    // one message.
    while (batch.lastSeq - batch.firstSeq + 1 < kBatchItems && batch.payload.size() < kBatchBytes &&
           spool_.Read(batch.lastSeq + 1, next) && next.topic == batch.topic &&
           next.lastSeq - batch.firstSeq + 1 <= kBatchItems &&
           MergeItems(batch.payload, next.payload)) {
        batch.lastSeq = next.lastSeq;
    }
    return true;
}

void CPublisher::Send() {
    {
        MutexLock hold(lock_);
        if (state_ != PublishLinkState::Up) {
            return;
        }
    }
    SpoolMessage batch;
    // At most 16 messages await acknowledgement; a refused Publish leaves sendFrom_ unchanged, so
    // the same batch is built again next time.
    while (inFlight_.size() < kMaxInFlight && NextBatch(batch)) {
        int32_t id = 0;
        if (!link_->Publish(batch.topic, batch.payload, id)) {
            return;
        }
        // Maps the id to the batch's whole sequence range, so one PUBACK acknowledges every merged
        // item.
        inFlight_[id] = {batch.firstSeq, batch.lastSeq};
        sendFrom_ = batch.lastSeq + 1;
    }
}

void CPublisher::Down(std::string_view reason) {
    attempting_ = false;
    // Acknowledgements for these ids cannot arrive any more; their items remain unacknowledged in
    // the spool and are sent again after reconnecting.
    inFlight_.clear();
    const int64_t now = clock_();
    nextAttemptMs_ = now + retryMs_;
    // Waits go 500, 1000, 2000, 4000, then 5000 ms for each later failure, until OnConnected
    // resets them.
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    {
        MutexLock hold(lock_);
        state_ = PublishLinkState::Down;
        lastError_ = reason;
    }
    // Only the first failure of an outage logs and records its start time and drop baseline;
    // failed retries just update the last error.
    if (!outage_) {
        outage_ = true;
        outageStartMs_ = now;
        droppedBefore_ = spool_.Depth().dropped;
        Log("Publish link down (" + broker_ + "): " + std::string(reason));
    }
}

void CPublisher::NoteDrops() {
    const uint64_t dropped = spool_.Depth().dropped;
    // Logs at most once until the link comes back after an outage, since a full spool drops on
    // almost every append.
    if (dropped > droppedBefore_ && !dropLogged_) {
        dropLogged_ = true;
        Log("Publish spool full: the oldest messages are dropped");
    }
}

void CPublisher::OnConnected() {
    attempting_ = false;
    retryMs_ = kFirstRetryMs;
    inFlight_.clear();
    // After a lost link, what the broker acknowledged last may have died with it.
    sendFrom_ = outage_ ? spool_.FirstRetained() : spool_.FirstUnacknowledged();
    {
        MutexLock hold(lock_);
        state_ = PublishLinkState::Up;
    }
    if (outage_) {
        const SpoolDepth depth = spool_.Depth();
        // Outage seconds are whole seconds, rounded down.
        std::string line = "Publish link up (" + broker_ + ") after " +
                           std::to_string((clock_() - outageStartMs_) / 1000) + " s, " +
                           std::to_string(depth.messages) + " messages spooled";
        if (depth.dropped > droppedBefore_) {
            line += ", " + std::to_string(depth.dropped - droppedBefore_) +
                    " items dropped (spool full)";
        }
        Log(line);
        outage_ = false;
        dropLogged_ = false;
        // The next outage counts its drops from here.
        droppedBefore_ = depth.dropped;
    }
}

void CPublisher::OnLost(std::string_view reason) {
    Down(reason);
}

void CPublisher::OnAcknowledged(int32_t id) {
    const auto found = inFlight_.find(id);
    // Ids cleared by Down or OnConnected can still be acknowledged late and are ignored.
    if (found == inFlight_.end()) {
        return;
    }
    spool_.Acknowledge(found->second.firstSeq, found->second.lastSeq);
    inFlight_.erase(found);
}

}  // namespace vantrel
