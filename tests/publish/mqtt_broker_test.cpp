// The publisher against a real Mosquitto broker on loopback: every item reaches a subscriber
// across a broker killed and restarted and a recorder restarted.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "broker_test.h"
#include "config/recorder_settings.h"
#include "mqtt_subscriber.h"
#include "publish/record_publish.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"

namespace vantrel {
namespace {

class MqttBrokerTest : public test::BrokerTest {
  protected:
    void SetUp() override {
        BrokerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        SetDefaults(settings_);
        record_.settings = &settings_;
        record_.sample = &sample_;
        publish_.enabled = true;
        publish_.url = broker_->Url();
        publish_.recorder = "line-1";
        publish_.samples = SampleRate::Tick;
    }
    // One record per 100 ms tick.
    void Records(CRecordPublish& worker, int count) {
        for (int i = 0; i < count; ++i) {
            sample_.tick.timeValue += kTickMs;
            sample_.tick.millisecond = static_cast<uint16_t>(sample_.tick.timeValue % 1000);
            record_.ai[0] = static_cast<double>(i);
            worker.OnRecord(record_);
        }
    }

    // What each side saw, for a failure message.
    std::string Report(test::CSubscriber& subscriber) {
        return subscriber.Summary() + "\nLog.txt:\n" + test::ReadText(folder_ + "Log.txt") +
               "broker log:\n" + test::ReadText(brokerFolder_ + "mosquitto.log");
    }

    RecorderSettings settings_{};
    SampleEntry sample_{};
    RecordData record_;
    PublishSettings publish_;
};

TEST_F(MqttBrokerTest, EveryItemArrivesAcrossABrokerRestartAndARecorderRestart) {
    test::CSubscriber subscriber(broker_->Port());
    ASSERT_TRUE(subscriber.WaitSubscribed());
    {
        CRecordPublish worker(publish_, 0);
        worker.OnStart();
        Records(worker, 20);
        ASSERT_TRUE(subscriber.WaitFor(20)) << Report(subscriber);

        ASSERT_TRUE(broker_->WaitSessionsSaved());
        broker_->Kill();
        Records(worker, 30);  // spooled while the broker is away
        ASSERT_TRUE(broker_->Start());
        ASSERT_TRUE(subscriber.WaitFor(50)) << Report(subscriber);
        Records(worker, 10);
        worker.OnStop();
    }
    // The recorder restarts on the same data folder: its spool and numbers go on.
    CRecordPublish restarted(publish_, 0);
    restarted.OnStart();
    Records(restarted, 10);
    ASSERT_TRUE(subscriber.WaitFor(70)) << Report(subscriber);

    const auto items = subscriber.Items();
    EXPECT_EQ(items.size(), 70u);
    EXPECT_EQ(items.rbegin()->first, 70u);
    for (const auto& [seq, item] : items) {
        EXPECT_FALSE(item.tsChanged) << seq;
    }
    const std::string log = test::ReadText(folder_ + "Log.txt");
    EXPECT_NE(log.find("Publish link down (" + publish_.url + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("Publish link up (" + publish_.url + ")"), std::string::npos) << log;
    EXPECT_EQ(restarted.Status().state, PublishLinkState::Up);
}

// mqtts:// whose TLS cannot be set up must never fall back to a connection in clear: the broker
// here listens without TLS, so a client that connected at all would have sent its login in
// clear.
TEST_F(MqttBrokerTest, TlsThatCannotBeSetUpNeverConnects) {
    std::filesystem::create_directory(folder_ + "ca-folder");
    struct Case {
        std::string caFile;
        std::string reason;
    };
    const Case cases[] = {
        {folder_ + "missing-ca.pem", "TLS CA file " + folder_ + "missing-ca.pem not found"},
        {folder_ + "ca-folder", "TLS CA file " + folder_ + "ca-folder cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caFile);
        publish_.url = "mqtts://127.0.0.1:" + std::to_string(broker_->Port());
        publish_.caFile = c.caFile;
        publish_.user = "recorder";
        publish_.password = "s3cret-password";
        CRecordPublish worker(publish_, 0);
        worker.OnStart();
        const auto limit = std::chrono::steady_clock::now() + test::kDeliveryLimit;
        while (worker.Status().state == PublishLinkState::Connecting &&
               std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const PublishStatus status = worker.Status();
        EXPECT_EQ(status.state, PublishLinkState::Down);
        EXPECT_EQ(status.lastError.substr(0, c.reason.size()), c.reason) << status.lastError;
        worker.OnStop();
    }
    // The attempts fail before any byte is sent, so the broker has seen no client at all.
    EXPECT_EQ(test::ReadText(brokerFolder_ + "mosquitto.log").find("New client"),
              std::string::npos);
    EXPECT_NE(test::ReadText(folder_ + "Log.txt").find("Publish link down (mqtts://"),
              std::string::npos);
}

}  // namespace
}  // namespace vantrel
