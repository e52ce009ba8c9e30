// The sending rules over a scripted link: order, resending after a loss, batching, log lines.

#include "publish/publisher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../storage/storage_fixture.h"

namespace vantrel {
namespace {

// A link whose broker is the test: it accepts or refuses connections and acknowledges what
// the test says.
class CScriptedLink : public CPublishLink {
  public:
    struct Sent {
        std::string payload;
        int32_t id;
    };

    bool Connect(std::string& reason) override {
        if (!brokerUp) {
            reason = "connection refused";
            return false;
        }
        connecting = true;
        return true;
    }
    bool Publish(std::string_view /*topic*/, std::string_view payload, int32_t& id) override {
        if (!connected) {
            return false;
        }
        id = ++lastId;
        sent.push_back({std::string(payload), id});
        return true;
    }
    void Service(int32_t /*timeoutMs*/, CPublishLinkEvents& events) override {
        if (connecting) {
            connecting = false;
            connected = true;
            events.OnConnected();
        }
        for (int32_t id : acks) {
            events.OnAcknowledged(id);
        }
        acks.clear();
        if (lose && connected) {
            lose = false;
            connected = false;
            events.OnLost("broker gone");
        }
    }
    void Disconnect() override { connected = false; }

    bool brokerUp = true;
    bool connecting = false;
    bool connected = false;
    bool lose = false;
    int32_t lastId = 0;
    std::vector<Sent> sent;
    std::vector<int32_t> acks;
};

// Spooled payloads are items of one header so that the publisher may merge them.
uint64_t AppendItem(CSpool& spool, const char* topic = "p/r/samples") {
    return spool.Append(topic, 1, 0, [](uint64_t seq) {
        return R"({"kind":"samples","items":[{"seq":)" + std::to_string(seq) + "}]}";
    });
}

class PublisherTest : public test::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        ASSERT_TRUE(spool_.Open());
        auto owned = std::make_unique<CScriptedLink>();
        link_ = owned.get();
        publisher_ = std::make_unique<CPublisher>(spool_, std::move(owned), "mqtt://b",
                                                  [this] { return now_; });
    }
    void TearDown() override {
        publisher_.reset();
        StorageTest::TearDown();
    }
    // Rounds enough for every retry pause to pass.
    void Rounds(int count) {
        for (int i = 0; i < count; ++i) {
            publisher_->Step(0);
            now_ += CPublisher::kLastRetryMs;
        }
    }
    std::string LogText() const { return test::ReadText(folder_ + "Log.txt"); }

    int64_t now_ = 1'000'000;
    CSpool spool_{1 << 20};
    CScriptedLink* link_ = nullptr;
    std::unique_ptr<CPublisher> publisher_;
};

TEST_F(PublisherTest, SendsInOrderAndRemovesOnlyWhatTheBrokerAcknowledged) {
    for (int i = 0; i < 3; ++i) {
        AppendItem(spool_);
    }
    publisher_->Step(0);  // connects
    publisher_->Step(0);
    ASSERT_EQ(link_->sent.size(), 1u);  // the three spooled items leave as one batch
    EXPECT_EQ(link_->sent[0].payload,
              R"({"kind":"samples","items":[{"seq":1},{"seq":2},{"seq":3}]})");
    EXPECT_EQ(spool_.Depth().messages, 3);
    AppendItem(spool_);
    AppendItem(spool_, "p/r/events");
    publisher_->Step(0);
    ASSERT_EQ(link_->sent.size(), 3u);  // live ones leave one by one; kinds never mix
    link_->acks = {link_->sent[2].id, link_->sent[1].id};
    publisher_->Step(0);
    EXPECT_EQ(spool_.FirstUnacknowledged(), 1u);
    link_->acks = {link_->sent[0].id};
    publisher_->Step(0);
    EXPECT_EQ(spool_.FirstUnacknowledged(), 6u);
    EXPECT_EQ(publisher_->Status().state, PublishLinkState::Up);
}

TEST_F(PublisherTest, AfterAnOutageTheLastAcknowledgedAndTheSpooledGoOutInBatches) {
    AppendItem(spool_);
    Rounds(2);
    ASSERT_EQ(link_->sent.size(), 1u);
    link_->acks = {link_->sent[0].id};
    link_->lose = true;
    link_->brokerUp = false;
    Rounds(2);  // the loss, then a refused attempt
    EXPECT_EQ(publisher_->Status().state, PublishLinkState::Down);
    EXPECT_EQ(publisher_->Status().lastError, "connection refused");
    const uint64_t items = CPublisher::kBatchItems + 10;
    for (uint64_t i = 0; i < items; ++i) {
        AppendItem(spool_);
    }
    link_->sent.clear();
    link_->brokerUp = true;
    Rounds(2);
    // The first message was acknowledged just before the loss: the broker may have lost it
    // with its life, so it goes again, ahead of the spooled ones, 50 items to a message.
    ASSERT_EQ(link_->sent.size(), 2u);
    EXPECT_NE(link_->sent[0].payload.find(R"([{"seq":1},{"seq":2})"), std::string::npos);
    EXPECT_TRUE(link_->sent[0].payload.ends_with(R"({"seq":50}]})"));
    EXPECT_NE(link_->sent[1].payload.find(R"([{"seq":51})"), std::string::npos);
    EXPECT_TRUE(link_->sent[1].payload.ends_with(R"({"seq":61}]})"));

    // One line when the link went down, one when it came back: refused retries add none.
    const std::string log = LogText();
    EXPECT_NE(log.find("Publish link down (mqtt://b): broker gone"), std::string::npos) << log;
    EXPECT_EQ(log.find("connection refused"), std::string::npos) << log;
    EXPECT_NE(log.find("Publish link up (mqtt://b) after 10 s, 60 messages spooled"),
              std::string::npos)
        << log;
}

TEST_F(PublisherTest, MessagesInFlightWhenTheLinkIsLostAreSentAgain) {
    AppendItem(spool_);
    AppendItem(spool_, "p/r/events");
    Rounds(2);
    ASSERT_EQ(link_->sent.size(), 2u);
    link_->acks = {link_->sent[1].id};  // the later one only
    link_->lose = true;
    Rounds(1);
    link_->sent.clear();
    Rounds(2);
    ASSERT_EQ(link_->sent.size(), 2u);
    EXPECT_NE(link_->sent[0].payload.find(R"({"seq":1})"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
