#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "publish/publish_link.h"
#include "publish/spool.h"
#include "storage/thread_annotations.h"

namespace vantrel {

enum class PublishLinkState { Connecting, Up, Down };
const char* to_string(PublishLinkState state);

// What the status route shows.
struct PublishStatus {
    PublishLinkState state = PublishLinkState::Connecting;
    std::string broker;
    std::string lastError;  // the reason of the latest outage; empty before the first
    SpoolDepth depth;
    int64_t nowMs = 0;
};

// The publisher thread: connects to the broker, sends the spool in order and removes what the
// broker acknowledged. After an outage it resends from the spool's retained acknowledged
// messages on, and batches consecutive messages of one kind. Log.txt gets one line when the link
// goes down and one when it is back.
class CPublisher : private CPublishLinkEvents {
  public:
    // Unacknowledged messages on the wire at once.
    static constexpr size_t kMaxInFlight = 16;
    // Items and payload bytes of one message built from several spooled ones.
    static constexpr uint64_t kBatchItems = 50;
    static constexpr size_t kBatchBytes = 256 * 1024;
    // Pause between connection attempts: doubles from the first to the last after each failure.
    static constexpr int64_t kFirstRetryMs = 500;
    static constexpr int64_t kLastRetryMs = 5000;
    // How long one round waits for network events; bounds the stop delay and the delay of a
    // freshly spooled message.
    static constexpr int32_t kServiceMs = 50;
    // The spool is made durable and its mark written at most this often.
    static constexpr int64_t kSyncIntervalMs = 1000;

    using Clock = std::function<int64_t()>;  // UTC milliseconds since 1970

    CPublisher(CSpool& spool, std::unique_ptr<CPublishLink> link, std::string broker, Clock clock);
    CPublisher(const CPublisher&) = delete;
    CPublisher& operator=(const CPublisher&) = delete;
    // Stops the thread, syncs the spool and disconnects.
    ~CPublisher() override;

    void Start();
    // One round: a connection attempt when one is due, sending, network events. The thread
    // repeats it; tests call it directly with a fake link.
    void Step(int32_t waitMs);
    PublishStatus Status() const EXCLUDES(lock_);

  private:
    struct Range {
        uint64_t firstSeq;
        uint64_t lastSeq;
    };

    void Run();
    void Send();
    bool NextBatch(SpoolMessage& batch);
    void Down(std::string_view reason);
    void NoteDrops();

    void OnConnected() override;
    void OnLost(std::string_view reason) override;
    void OnAcknowledged(int32_t id) override;

    CSpool& spool_;
    std::unique_ptr<CPublishLink> link_;
    const std::string broker_;
    const Clock clock_;

    // Publisher thread only.
    bool attempting_ = false;
    int64_t nextAttemptMs_ = 0;
    int64_t retryMs_ = kFirstRetryMs;
    int64_t lastSyncMs_ = 0;
    uint64_t sendFrom_ = 0;
    std::map<int32_t, Range> inFlight_;  // by message id
    bool outage_ = false;
    int64_t outageStartMs_ = 0;
    uint64_t droppedBefore_ = 0;  // spool drops counted when the current outage began
    bool dropLogged_ = false;

    mutable Mutex lock_;
    PublishLinkState state_ GUARDED_BY(lock_) = PublishLinkState::Connecting;
    std::string lastError_ GUARDED_BY(lock_);

    std::atomic<int32_t> running_{0};
    std::thread thread_;
};

}  // namespace vantrel
