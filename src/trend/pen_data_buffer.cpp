#include "trend/pen_data_buffer.h"

#include <chrono>
#include <random>
#include <utility>

namespace vantrel {

namespace {

uint32_t DrawFirstId() {
    std::random_device device;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32), device()};
    std::mt19937 generator(seed);
    return std::uniform_int_distribution<uint32_t>(0, PenDataBuffer::kFirstIdRange - 1)(generator);
}

}  // namespace

PenDataBuffer::PenDataBuffer() : PenDataBuffer(DrawFirstId()) {}

PenDataBuffer::PenDataBuffer(uint32_t firstId) : nextId(firstId) {}

void PenDataBuffer::Push(std::unique_ptr<PenData> block) {
    block->id = nextId++;
    if (eventTotal + block->events.size() > kMaxEvents) {
        block->events.resize(kMaxEvents - eventTotal);
    }
    if (commentTotal + block->comments.size() > kMaxComments) {
        block->comments.resize(kMaxComments - commentTotal);
    }
    eventTotal += static_cast<uint32_t>(block->events.size());
    commentTotal += static_cast<uint32_t>(block->comments.size());
    if (!block->comments.empty()) {
        commented.insert(firstSequence + blocks.size());
    }
    blocks.push_back(std::move(block));
    if (blocks.size() > limit) {
        PopOldest();
    }
}

void PenDataBuffer::SetLimit(uint32_t n) {
    limit = n;
    while (blocks.size() > limit) {
        PopOldest();
    }
}

void PenDataBuffer::Clear() {
    Take();
}

std::deque<std::unique_ptr<PenData>> PenDataBuffer::Take() {
    firstSequence += blocks.size();
    commented.clear();
    eventTotal = 0;
    commentTotal = 0;
    return std::exchange(blocks, {});
}

void PenDataBuffer::FlushPending(const std::vector<TrendEvent>& pending) {
    if (blocks.empty()) {
        return;
    }
    PenData& newest = *blocks.back();
    for (const TrendEvent& event : pending) {
        if (eventTotal >= kMaxEvents) {
            break;
        }
        newest.events.push_back(event);
        ++eventTotal;
    }
}

bool PenDataBuffer::AddComment(uint32_t id, uint32_t color, const std::string& text) {
    if (commentTotal >= kMaxComments) {
        return false;
    }
    const int32_t index = FindBlock(id);
    if (index < 0) {
        return false;
    }
    PenData& block = *blocks[static_cast<size_t>(index)];
    block.comments.push_back(TrendEvent{text, color, kTrendKindComment, 0, block.tick});
    ++commentTotal;
    commented.insert(firstSequence + static_cast<uint64_t>(index));
    return true;
}

int32_t PenDataBuffer::FindBlock(uint32_t id) const {
    // Blocks only join at the back with consecutive ids and leave from the front (or all at
    // once), so a held id sits at its distance from the oldest id.
    if (blocks.empty()) {
        return -1;
    }
    const uint32_t index = id - blocks.front()->id;
    if (index >= blocks.size() || blocks[index]->id != id) {
        return -1;
    }
    return static_cast<int32_t>(index);
}

void PenDataBuffer::PopOldest() {
    eventTotal -= static_cast<uint32_t>(blocks.front()->events.size());
    commentTotal -= static_cast<uint32_t>(blocks.front()->comments.size());
    commented.erase(firstSequence);
    blocks.pop_front();
    ++firstSequence;
}

}  // namespace vantrel
