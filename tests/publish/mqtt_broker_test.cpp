// The publisher against a real Mosquitto broker on loopback: every item reaches a subscriber
// across a broker killed and restarted and a recorder restarted.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vantrel
