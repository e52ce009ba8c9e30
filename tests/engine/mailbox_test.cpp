/*
 * Checks that CMailbox returns posted pointers in posting order, that Fetch on an empty mailbox
 * blocks until the next Post, and that order holds while another thread posts concurrently.
 */
#include "engine/mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vantrel {
namespace {

TEST(Mailbox, SeveralPostsAreFetchedInPostingOrderWithoutWaiting) {
    CMailbox<int> mailbox;
    int items[5] = {};
    for (int& item : items) {
        mailbox.Post(&item);
    }
    for (int& item : items) {
        EXPECT_EQ(mailbox.Fetch(), &item);
    }
}

TEST(Mailbox, FetchOnEmptyBlocksUntilNextPost) {
    CMailbox<int> mailbox;
    int item = 0;
    std::atomic<int*> fetched{nullptr};
    std::thread fetcher([&] { fetched = mailbox.Fetch(); });
    // The pause gives the fetcher time to reach Fetch and block there, so a still-null value shows
    // Fetch did not return without a post.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fetched.load(), nullptr);
    mailbox.Post(&item);
    fetcher.join();
    EXPECT_EQ(fetched.load(), &item);
}

TEST(Mailbox, ProducerAndConsumerKeepOrder) {
    constexpr int kCount = 20000;
    CMailbox<int> mailbox;
    std::vector<int> items(kCount);
    std::thread producer([&] {
        for (int& item : items) {
            mailbox.Post(&item);
        }
    });
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(mailbox.Fetch(), &items[i]);
    }
    producer.join();
}

}  // namespace
}  // namespace vantrel
