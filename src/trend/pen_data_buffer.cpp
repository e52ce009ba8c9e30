/*
 * Holds trend blocks oldest first, under a block limit and budgets for events and comments. Push
 * gives each block the next consecutive id and, through firstSequence_, a 64-bit sequence.
 * FindBlock turns an id back into an index, and commented_ keeps the sequences of blocks with
 * comments. Push, AddComment, PopOldest and Take therefore keep ids, sequences and totals in step.
 */
#include "trend/pen_data_buffer.h"

#include <chrono>
#include <random>
#include <utility>

namespace vantrel {

namespace {

uint32_t DrawFirstId() {
    std::random_device device;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The clock's low and high 32 bits and one random device draw seed the generator, so first ids
    // differ between runs.
    std::seed_seq seed{static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32), device()};
    std::mt19937 generator(seed);
    return std::uniform_int_distribution<uint32_t>(0, PenDataBuffer::kFirstIdRange - 1)(generator);
}

}  // namespace

PenDataBuffer::PenDataBuffer() : PenDataBuffer(DrawFirstId()) {}

PenDataBuffer::PenDataBuffer(uint32_t firstId) : nextId_(firstId) {}

void PenDataBuffer::Push(std::unique_ptr<PenData> block) {
    block->id = nextId_++;
    // Trimming keeps the first entries; for example, with 2990 events held, a block of 20 keeps
    // 10.
    if (eventTotal_ + block->events.size() > kMaxEvents) {
        block->events.resize(kMaxEvents - eventTotal_);
    }
    if (commentTotal_ + block->comments.size() > kMaxComments) {
        block->comments.resize(kMaxComments - commentTotal_);
    }
    eventTotal_ += static_cast<uint32_t>(block->events.size());
    commentTotal_ += static_cast<uint32_t>(block->comments.size());
    if (!block->comments.empty()) {
        // The sequence is taken before push_back, so it is the new block's own sequence; PopOldest
        // below erases the oldest block's entry.
        commented_.insert(firstSequence_ + blocks_.size());
    }
    blocks_.push_back(std::move(block));
    // With a limit of 0, each pushed block is popped at once.
    if (blocks_.size() > limit_) {
        PopOldest();
    }
}

void PenDataBuffer::SetLimit(uint32_t n) {
    limit_ = n;
    while (blocks_.size() > limit_) {
        PopOldest();
    }
}

void PenDataBuffer::Clear() {
    Take();
}

std::deque<std::unique_ptr<PenData>> PenDataBuffer::Take() {
    // firstSequence_ moves past the taken blocks, so later sequences never match old entries.
    firstSequence_ += blocks_.size();
    commented_.clear();
    eventTotal_ = 0;
    commentTotal_ = 0;
    return std::exchange(blocks_, {});
}

void PenDataBuffer::FlushPending(const std::vector<TrendEvent>& pending) {
    if (blocks_.empty()) {
        return;
    }
    PenData& newest = *blocks_.back();
    for (const TrendEvent& event : pending) {
        if (eventTotal_ >= kMaxEvents) {
            break;
        }
        newest.events.push_back(event);
        ++eventTotal_;
    }
}

bool PenDataBuffer::AddComment(uint32_t id, uint32_t color, const std::string& text) {
    if (commentTotal_ >= kMaxComments) {
        return false;
    }
    const int32_t index = FindBlock(id);
    if (index < 0) {
        return false;
    }
    PenData& block = *blocks_[static_cast<size_t>(index)];
    block.comments.push_back(TrendEvent{text, color, kTrendKindComment, 0, block.tick});
    ++commentTotal_;
    // commented_ is a set, so a second comment on the same block adds no entry.
    commented_.insert(firstSequence_ + static_cast<uint64_t>(index));
    return true;
}

int32_t PenDataBuffer::FindBlock(uint32_t id) const {
    // Blocks only join at the back with consecutive ids and leave from the front (or all at
    // once), so a held id sits at its distance from the oldest id.
    if (blocks_.empty()) {
        return -1;
    }
    // Unsigned wrap rejects ids below the oldest: with oldest 100 and 5 blocks held, id 103 gives
    // index 3, but 99 gives 4294967295, which is out of range.
    const uint32_t index = id - blocks_.front()->id;
    if (index >= blocks_.size() || blocks_[index]->id != id) {
        return -1;
    }
    return static_cast<int32_t>(index);
}

void PenDataBuffer::PopOldest() {
    eventTotal_ -= static_cast<uint32_t>(blocks_.front()->events.size());
    commentTotal_ -= static_cast<uint32_t>(blocks_.front()->comments.size());
    commented_.erase(firstSequence_);
    blocks_.pop_front();
    ++firstSequence_;
}

}  // namespace vantrel
