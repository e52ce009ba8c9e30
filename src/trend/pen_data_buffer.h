#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/recorder_settings.h"
#include "sample/tick_record.h"

namespace vantrel {

// Channel kinds of a trend event; comments carry kind 0.
inline constexpr int32_t kTrendKindComment = 0;
inline constexpr int32_t kTrendKindAi = 1;
inline constexpr int32_t kTrendKindDi = 2;
inline constexpr int32_t kTrendKindOi = 3;
inline constexpr int32_t kTrendKindDo = 4;

// One event or comment kept by the trend worker.
struct TrendEvent {
    std::string message;
    uint32_t color = 0;  // 0xRRGGBB
    int32_t kind = kTrendKindComment;
    uint16_t channel = 0;
    TickRecord tick;  // the event's record, or for a comment the block it belongs to
};

// Value of one pen at a storing instant.
struct PenValue {
    int32_t org = 0;  // AI: hundredths of a percent of the input; DI, DO: the state
    double real = 0.0;
};

// One stored trend block.
struct PenData {
    virtual ~PenData() = default;

    uint32_t id = 0;  // given by PenDataBuffer::Push
    TickRecord tick;
    std::array<PenValue, kPenCount> pens{};
    std::vector<TrendEvent> events;    // of the interval that ends with this block
    std::vector<TrendEvent> comments;  // added later through the web
};

// The blocks of the file being built, oldest first, within fixed budgets.
class PenDataBuffer {
  public:
    static constexpr uint32_t kDefaultLimit = 50000;
    static constexpr uint32_t kMaxEvents = 3000;
    static constexpr uint32_t kMaxComments = 1000;
    // First ids are drawn below this, so ids stay far below 2^31 (the web reads them back as
    // signed decimal numbers).
    static constexpr uint32_t kFirstIdRange = 32768;

    // The first id is drawn from a generator seeded with the time and a random device.
    PenDataBuffer();
    explicit PenDataBuffer(uint32_t firstId);
    PenDataBuffer(const PenDataBuffer&) = delete;
    PenDataBuffer& operator=(const PenDataBuffer&) = delete;
    virtual ~PenDataBuffer() = default;

    // Gives the block the next id; events and comments beyond the budgets are dropped, newest
    // first; beyond the limit the oldest block goes.
    void Push(std::unique_ptr<PenData> block);
    void SetLimit(uint32_t n);
    // nextId_ keeps counting.
    void Clear();
    // Hands over every block, oldest first, and leaves the buffer empty as Clear does.
    std::deque<std::unique_ptr<PenData>> Take();
    // Copies events to the newest block while the event budget allows; an empty buffer takes
    // nothing.
    void FlushPending(const std::vector<TrendEvent>& pending);
    // Adds a comment to the block with that id; false when the id is not held or the comment
    // budget is spent.
    bool AddComment(uint32_t id, uint32_t color, const std::string& text);
    // Index of the first block with that id (0 = oldest), or -1.
    int32_t FindBlock(uint32_t id) const;

    size_t Size() const { return blocks_.size(); }
    bool Empty() const { return blocks_.empty(); }
    const PenData& Block(size_t index) const { return *blocks_[index]; }
    const std::deque<std::unique_ptr<PenData>>& Blocks() const { return blocks_; }
    uint32_t Limit() const { return limit_; }
    uint32_t EventTotal() const { return eventTotal_; }
    uint32_t CommentTotal() const { return commentTotal_; }
    uint32_t NextId() const { return nextId_; }

    // Calls f(index, block) for each block holding comments, oldest first, without visiting
    // the others; returning false from f stops the walk.
    template <typename F>
    void ForEachCommented(F f) const {
        for (uint64_t sequence : commented_) {
            const auto index = static_cast<size_t>(sequence - firstSequence_);
            if (!f(index, *blocks_[index])) {
                return;
            }
        }
    }

  private:
    void PopOldest();

    std::deque<std::unique_ptr<PenData>> blocks_;
    uint32_t limit_ = kDefaultLimit;
    uint32_t eventTotal_ = 0;
    uint32_t commentTotal_ = 0;
    uint32_t nextId_ = 0;
    // Blocks are also numbered by a 64-bit sequence that never wraps: the oldest held block has
    // firstSequence_, and `commented_` lists the sequences of the blocks with comments.
    uint64_t firstSequence_ = 0;
    std::set<uint64_t> commented_;
};

}  // namespace vantrel
