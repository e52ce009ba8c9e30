// The publisher against a real Mosquitto broker on loopback: every item reaches a subscriber
// across a broker killed and restarted and a recorder restarted.

#include "mqtt_broker.h"

#include <gtest/gtest.h>
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "../storage/storage_fixture.h"
#include "config/recorder_settings.h"
#include "loopback.h"
#include "publish/record_publish.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// Generous: the broker, the publisher and the subscriber all reconnect after the restart.
constexpr auto kDeliveryLimit = 60s;

// A subscriber with a persistent session, so the broker keeps its subscription and queues
// what arrives while it reconnects. Counts every seq it receives.
class CSubscriber {
  public:
    explicit CSubscriber(int32_t port) {
        mosquitto_lib_init();
        client_ = mosquitto_new("vantrel-test-subscriber", false, this);
        mosquitto_connect_callback_set(client_, [](mosquitto* client, void*, int result) {
            if (result == 0) {
                mosquitto_subscribe(client, nullptr, "vantrel/#", 1);
            }
        });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            auto* subscriber = static_cast<CSubscriber*>(self);
            std::lock_guard hold(subscriber->lock_);
            subscriber->subscribed_ = true;
            subscriber->changed_.notify_all();
        });
        mosquitto_message_callback_set(
            client_, [](mosquitto*, void* self, const mosquitto_message* message) {
                static_cast<CSubscriber*>(self)->Take(
                    std::string(static_cast<const char*>(message->payload),
                                static_cast<size_t>(message->payloadlen)));
            });
        mosquitto_reconnect_delay_set(client_, 1, 1, false);
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~CSubscriber() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }

    bool WaitSubscribed() {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, kDeliveryLimit, [this] { return subscribed_; });
    }
    // Waits until seqs 1..count have all arrived.
    bool WaitFor(uint64_t count) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, kDeliveryLimit, [&] {
            for (uint64_t seq = 1; seq <= count; ++seq) {
                if (seen_.count(seq) == 0) {
                    return false;
                }
            }
            return true;
        });
    }
    std::map<uint64_t, int> Seen() {
        std::lock_guard hold(lock_);
        return seen_;
    }

  private:
    void Take(const std::string& payload) {
        std::lock_guard hold(lock_);
        for (size_t at = payload.find("\"seq\":"); at != std::string::npos;
             at = payload.find("\"seq\":", at + 1)) {
            ++seen_[std::stoull(payload.substr(at + 6))];
        }
        changed_.notify_all();
    }

    mosquitto* client_ = nullptr;
    std::mutex lock_;
    std::condition_variable changed_;
    bool subscribed_ = false;
    std::map<uint64_t, int> seen_;
};

class MqttBrokerTest : public test::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        brokerFolder = test::MakeTempFolder();
        broker = std::make_unique<test::CMqttBroker>(brokerFolder, FreeLoopbackPort());
        ASSERT_TRUE(broker->Start());
        SetDefaults(settings);
        record.settings = &settings;
        record.sample = &sample;
        publish.enabled = true;
        publish.url = broker->Url();
        publish.recorder = "line-1";
        publish.samples = SampleRate::Tick;
    }
    void TearDown() override {
        broker.reset();
        std::filesystem::remove_all(brokerFolder);
        StorageTest::TearDown();
    }
    // One record per 100 ms tick.
    void Records(CRecordPublish& worker, int count) {
        for (int i = 0; i < count; ++i) {
            sample.tick.timeValue += kTickMs;
            sample.tick.millisecond = static_cast<uint16_t>(sample.tick.timeValue % 1000);
            record.ai[0] = static_cast<double>(i);
            worker.OnRecord(record);
        }
    }

    // What each side saw, for a failure message.
    std::string Report(CSubscriber& subscriber) {
        std::string text = "seen:";
        for (const auto& [seq, times] : subscriber.Seen()) {
            text += " " + std::to_string(seq) + (times > 1 ? "x" + std::to_string(times) : "");
        }
        for (const auto& entry : std::filesystem::directory_iterator(brokerFolder)) {
            text += "\nbroker file " + entry.path().string();
        }
        return text + "\nLog.txt:\n" + test::ReadText(folder + "Log.txt") + "broker log:\n" +
               test::ReadText(brokerFolder + "mosquitto.log");
    }

    std::string brokerFolder;
    std::unique_ptr<test::CMqttBroker> broker;
    RecorderSettings settings{};
    SampleEntry sample{};
    RecordData record;
    PublishSettings publish;
};

TEST_F(MqttBrokerTest, EveryItemArrivesAcrossABrokerRestartAndARecorderRestart) {
    CSubscriber subscriber(broker->Port());
    ASSERT_TRUE(subscriber.WaitSubscribed());
    {
        CRecordPublish worker(publish, 0);
        worker.OnStart();
        Records(worker, 20);
        ASSERT_TRUE(subscriber.WaitFor(20));

        ASSERT_TRUE(broker->WaitSessionsSaved());
        broker->Kill();
        Records(worker, 30);  // spooled while the broker is away
        ASSERT_TRUE(broker->Start());
        ASSERT_TRUE(subscriber.WaitFor(50)) << Report(subscriber);
        Records(worker, 10);
        worker.OnStop();
    }
    // The recorder restarts on the same data folder: its spool and numbers go on.
    CRecordPublish restarted(publish, 0);
    restarted.OnStart();
    Records(restarted, 10);
    ASSERT_TRUE(subscriber.WaitFor(70));

    const std::map<uint64_t, int> seen = subscriber.Seen();
    EXPECT_EQ(seen.size(), 70u);
    EXPECT_EQ(seen.rbegin()->first, 70u);
    const std::string log = test::ReadText(folder + "Log.txt");
    EXPECT_NE(log.find("Publish link down (" + publish.url + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("Publish link up (" + publish.url + ")"), std::string::npos) << log;
    EXPECT_EQ(restarted.Status().state, PublishLinkState::Up);
}

}  // namespace
}  // namespace vantrel
