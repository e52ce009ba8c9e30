/*
 * Tests PenDataBuffer, an ordered run of PenData blocks. It numbers each pushed block with the
 * next id, finds blocks by id, and trims to a block limit and to event and comment budgets while
 * keeping its totals in step.
 */
#include "trend/pen_data_buffer.h"

#include <gtest/gtest.h>

#include <set>

namespace vantrel {
namespace {

// Events are named e0, e1 and so on, so truncation can be checked by name.
std::unique_ptr<PenData> BlockWith(size_t events, size_t comments = 0) {
    auto block = std::make_unique<PenData>();
    block->events.resize(events);
    block->comments.resize(comments);
    for (size_t i = 0; i < events; ++i) {
        block->events[i].message = "e" + std::to_string(i);
    }
    return block;
}

TEST(PenDataBuffer, IdsCountOnFromARandomStartBelow32768AndWrap) {
    std::set<uint32_t> starts;
    for (int i = 0; i < 8; ++i) {
        PenDataBuffer buffer;
        EXPECT_LT(buffer.NextId(), PenDataBuffer::kFirstIdRange);
        starts.insert(buffer.NextId());
    }
    EXPECT_GT(starts.size(), 1u) << "first ids differ from one run to the next";

    // Starting at 0xFFFFFFFE, the three ids are 0xFFFFFFFE, 0xFFFFFFFF and 0, so the id wraps to
    // zero.
    PenDataBuffer buffer(0xFFFFFFFE);
    for (int i = 0; i < 3; ++i) {
        buffer.Push(BlockWith(0));
    }
    EXPECT_EQ(buffer.Block(2).id, 0u);
    EXPECT_EQ(buffer.FindBlock(0), 2);
    EXPECT_EQ(buffer.FindBlock(0xFFFFFFFE), 0);
    buffer.Clear();
    EXPECT_EQ(buffer.FindBlock(0), -1) << "an empty buffer holds no id";
    buffer.Push(BlockWith(0));
    EXPECT_EQ(buffer.Block(0).id, 1u) << "ids keep counting after Clear";
}

TEST(PenDataBuffer, LimitDropsOldestBlocksWithTheirCounts) {
    // Ids run from 10 to 14 with two events each. Limit 2 keeps ids 13 and 14, so 4 events and
    // only the comment on id 14 remain, and id 10 can no longer be found.
    PenDataBuffer buffer(10);
    for (int i = 0; i < 5; ++i) {
        buffer.Push(BlockWith(2));
    }
    buffer.AddComment(10, 0, "oldest");
    buffer.AddComment(14, 0, "newest");
    buffer.SetLimit(2);
    EXPECT_EQ(buffer.Size(), 2u);
    EXPECT_EQ(buffer.Block(0).id, 13u);
    EXPECT_EQ(buffer.EventTotal(), 4u);
    EXPECT_EQ(buffer.CommentTotal(), 1u);
    EXPECT_FALSE(buffer.AddComment(10, 0, "gone"));
    // This push drops id 13: the 2 events of id 14 plus 1 new event give 3, and the commented
    // block 14 is now at index 0.
    buffer.Push(BlockWith(1));
    EXPECT_EQ(buffer.Size(), 2u) << "a push beyond the limit drops the oldest";
    EXPECT_EQ(buffer.EventTotal(), 3u);
    std::vector<size_t> commented;
    buffer.ForEachCommented([&](size_t index, const PenData&) {
        commented.push_back(index);
        return true;
    });
    EXPECT_EQ(commented, std::vector<size_t>{0});
    buffer.SetLimit(0);
    EXPECT_TRUE(buffer.Empty());
}

TEST(PenDataBuffer, EventBudgetDropsTheNewestEvents) {
    PenDataBuffer buffer(0);
    // 2990 plus 20 passes the 3000-event total, so the newer block keeps only its first 10 events,
    // e0 to e9, and later pending events are refused.
    buffer.Push(BlockWith(2990));
    buffer.Push(BlockWith(20));
    EXPECT_EQ(buffer.EventTotal(), 3000u);
    ASSERT_EQ(buffer.Block(1).events.size(), 10u);
    EXPECT_EQ(buffer.Block(1).events.back().message, "e9");
    buffer.FlushPending(std::vector<TrendEvent>(5));
    EXPECT_EQ(buffer.Block(1).events.size(), 10u);

    PenDataBuffer empty(0);
    empty.FlushPending(std::vector<TrendEvent>(5));
    EXPECT_EQ(empty.EventTotal(), 0u) << "an empty buffer takes no pending events";
    empty.Push(BlockWith(1));
    // Pending events are appended to the newest block, so 1 plus 3 gives 4.
    empty.FlushPending(std::vector<TrendEvent>(3));
    EXPECT_EQ(empty.Block(0).events.size(), 4u);
    EXPECT_EQ(empty.EventTotal(), 4u);
}

TEST(PenDataBuffer, CommentBudgetRefusesTheThousandAndFirst) {
    PenDataBuffer buffer(7);
    // 999 comments plus this one make 1000. The next comment is refused, and so is one for an id
    // not in the buffer.
    buffer.Push(BlockWith(0, 999));
    buffer.Push(BlockWith(0));
    EXPECT_TRUE(buffer.AddComment(8, 0x112233, "last one"));
    EXPECT_FALSE(buffer.AddComment(8, 0, "one too many"));
    EXPECT_FALSE(buffer.AddComment(9, 0, "unknown id"));
    ASSERT_EQ(buffer.Block(1).comments.size(), 1u);
    const TrendEvent& note = buffer.Block(1).comments[0];
    EXPECT_EQ(note.message, "last one");
    EXPECT_EQ(note.color, 0x112233u);
    EXPECT_EQ(note.kind, kTrendKindComment);
    buffer.Push(BlockWith(0, 3));
    EXPECT_TRUE(buffer.Block(2).comments.empty()) << "comments beyond the budget are dropped";
}

}  // namespace
}  // namespace vantrel
