// The collector program between a real Mosquitto broker and a real PostgreSQL cluster.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "database_fixture.h"
#include "loopback.h"
#include "mqtt_broker.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// A safety net for slow sanitizer builds on a crowded machine, not a measurement.
constexpr auto kPatience = 90s;

bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Message(int seq) {
    return R"({"v":1,"recorder":"line-1","kind":"samples",)"
           R"("channels":[{"id":"AI1","name":"Flow","unit":"m3/h"}],"items":[{"seq":)" +
           std::to_string(seq) + R"(,"ts":"2026-12-14T00:00:00.100Z","values":[1.5]}]})";
}

class CollectorTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-mq-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        brokerFolder_ = pattern;
        broker_ = std::make_unique<test::CMqttBroker>(brokerFolder_, FreeLoopbackPort());
        brokerPort_ = std::to_string(broker_->Port());
        ASSERT_TRUE(broker_->Start());
        ASSERT_TRUE(database_.Start());
    }

    void TearDown() override {
        collector_.reset();
        broker_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(brokerFolder_, ignored);
    }

    static constexpr const char* kClientId = "collector-test";

    std::string LogPath(const std::string& clientId = kClientId) const {
        return brokerFolder_ + "/" + clientId + ".log";
    }

    // Starts a collector and waits until its subscription stands.
    std::unique_ptr<test::CChildProcess> Collector(const std::string& clientId,
                                                   const std::string& group = "") {
        std::vector<std::string> arguments{"--mqtt",      "tcp://127.0.0.1:" + brokerPort_,
                                           "--db",        database_.Conninfo(),
                                           "--client-id", clientId};
        if (!group.empty()) {
            arguments.insert(arguments.end(), {"--group", group});
        }
        const std::string log = LogPath(clientId);
        std::filesystem::remove(log);
        auto collector =
            std::make_unique<test::CChildProcess>(VANTREL_COLLECT_PATH, arguments, log);
        EXPECT_TRUE(WaitForLog("Broker tcp://127.0.0.1:" + brokerPort_ + " connected", clientId));
        return collector;
    }

    void StartCollector() { collector_ = Collector(kClientId); }

    bool WaitForLog(const std::string& line, const std::string& clientId = kClientId) {
        return WaitFor([&] { return ReadFile(LogPath(clientId)).find(line) != std::string::npos; });
    }

    void Publish(const std::string& topic, const std::string& message) {
        const std::string command =
            "mosquitto_pub -q 1 -p " + brokerPort_ + " -t '" + topic + "' -m '" + message + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    bool WaitForSamples(const std::string& count) {
        return WaitFor([&] { return database_.Query("select count(*) from samples") == count; });
    }

    CTestDatabase database_;
    std::string brokerFolder_;
    std::unique_ptr<test::CMqttBroker> broker_;
    std::string brokerPort_;
    std::unique_ptr<test::CChildProcess> collector_;
};

// The session, and its subscription, outlive both the collector and a broker restart.
TEST_F(CollectorTest, MessagesSentWhileTheCollectorIsAwayAreStoredWhenItReturns) {
    StartCollector();
    collector_->Signal(SIGTERM);
    ASSERT_EQ(collector_->Wait(kPatience), 0);
    ASSERT_TRUE(broker_->Stop());
    ASSERT_TRUE(broker_->Start());

    Publish("vantrel/line-1/samples", "not json");
    Publish("vantrel/line-2/samples", Message(1));  // another recorder's topic: refused
    for (int seq = 1; seq <= 3; ++seq) {
        Publish("vantrel/line-1/samples", Message(seq));
    }
    StartCollector();
    ASSERT_TRUE(WaitForSamples("3"));
    const std::string log = ReadFile(LogPath());
    EXPECT_NE(log.find("Message on vantrel/line-1/samples refused: not JSON"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Message on vantrel/line-2/samples refused: topic"), std::string::npos)
        << log;
}

// The key of samples would hide a message stored twice: a trigger notes every row a collector
// offers, with the server process of its connection, one per collector.
TEST_F(CollectorTest, CollectorsOfAGroupShareTheFleetAndStoreEachMessageOnce) {
    const auto first = Collector("group-a", "fleet");
    const auto second = Collector("group-b", "fleet");
    ASSERT_EQ(database_.Query("create table offered (seq bigint, pid int);"
                              "create function note_offer() returns trigger language plpgsql as"
                              " $$ begin insert into offered values (new.seq, pg_backend_pid());"
                              " return new; end $$;"
                              "create trigger note_offer before insert on samples"
                              " for each row execute function note_offer(); select 1"),
              "1");
    constexpr int kMessages = 40;
    for (int seq = 1; seq <= kMessages; ++seq) {
        Publish("vantrel/line-1/samples", Message(seq));
    }
    ASSERT_TRUE(WaitForSamples(std::to_string(kMessages)));
    // A collector handles its messages in order and a batch at a time: once it has refused two
    // markers, each sent after the one before was refused, the batches before the second are
    // stored. Then neither holds a copy of the messages that it has yet to offer.
    const std::string refused = "Message on vantrel/line-1/samples refused: not JSON";
    const auto markers = [&](const char* clientId) {
        const std::string log = ReadFile(LogPath(clientId));
        size_t count = 0;
        for (size_t at = log.find(refused); at != std::string::npos;
             at = log.find(refused, at + 1)) {
            ++count;
        }
        return count;
    };
    for (int sent = 0; markers("group-a") < 2 || markers("group-b") < 2; ++sent) {
        ASSERT_LT(sent, 20) << "the group leaves a collector without messages";
        const size_t before = markers("group-a") + markers("group-b");
        Publish("vantrel/line-1/samples", "not json");
        ASSERT_TRUE(WaitFor([&] { return markers("group-a") + markers("group-b") > before; }));
    }
    EXPECT_EQ(database_.Query("select count(*) from offered"), std::to_string(kMessages));
    EXPECT_EQ(database_.Query("select count(distinct seq) from offered"),
              std::to_string(kMessages));
    EXPECT_EQ(database_.Query("select count(distinct pid) from offered"), "2");
}

// A batch the database refuses for one message's data is stored message by message, so the
// others are kept and only that one is dropped, with a log line.
TEST_F(CollectorTest, MessageTheDatabaseRefusesCostsOnlyItself) {
    StartCollector();
    collector_->Signal(SIGTERM);
    ASSERT_EQ(collector_->Wait(kPatience), 0);
    ASSERT_EQ(database_.Query("alter table samples add check (seq <> 2); select 1"), "1");
    for (int seq = 1; seq <= 3; ++seq) {
        Publish("vantrel/line-1/samples", Message(seq));
    }
    StartCollector();
    ASSERT_TRUE(WaitForLog("Message on vantrel/line-1/samples refused by the database"));
    ASSERT_TRUE(WaitForSamples("2"));
    EXPECT_EQ(database_.Query("select string_agg(seq::text, ',' order by seq) from samples"),
              "1,3");
}

// The message that waits for the database is not acknowledged, so a collector killed while it
// waits does not lose it: the broker hands it to the next collector of the session.
TEST_F(CollectorTest, MessageWaitingForTheDatabaseSurvivesAKilledCollector) {
    StartCollector();
    Publish("vantrel/line-1/samples", Message(1));
    ASSERT_TRUE(WaitForSamples("1"));

    ASSERT_TRUE(database_.Stop());
    Publish("vantrel/line-1/samples", Message(2));
    ASSERT_TRUE(WaitForLog("Database unavailable: "));
    collector_->Signal(SIGKILL);
    collector_->Wait(kPatience);
    ASSERT_TRUE(database_.Start());

    StartCollector();
    ASSERT_TRUE(WaitForSamples("2"));
    EXPECT_EQ(database_.Query("select max(seq) from samples"), "2");
}

TEST_F(CollectorTest, DatabaseOutageIsLoggedOnceAndItsMessagesStoredAfterIt) {
    StartCollector();
    ASSERT_TRUE(database_.Crash());
    for (int seq = 1; seq <= 3; ++seq) {
        Publish("vantrel/line-1/samples", Message(seq));
    }
    ASSERT_TRUE(WaitForLog("Database unavailable: "));
    ASSERT_TRUE(database_.Start());
    ASSERT_TRUE(WaitForSamples("3"));
    ASSERT_TRUE(WaitForLog("Database available again after "));
    const std::string log = ReadFile(LogPath());
    size_t outages = 0;
    for (size_t at = log.find("Database unavailable"); at != std::string::npos;
         at = log.find("Database unavailable", at + 1)) {
        ++outages;
    }
    EXPECT_EQ(outages, 1u) << log;
}

}  // namespace
}  // namespace vantrel
