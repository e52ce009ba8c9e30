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
        SetDefaults(settings);
        record.settings = &settings;
        record.sample = &sample;
        publish.enabled = true;
        publish.url = broker->Url();
        publish.recorder = "line-1";
        publish.samples = SampleRate::Tick;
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
    std::string Report(test::CSubscriber& subscriber) {
        return subscriber.Summary() + "\nLog.txt:\n" + test::ReadText(folder + "Log.txt") +
               "broker log:\n" + test::ReadText(brokerFolder + "mosquitto.log");
    }

    RecorderSettings settings{};
    SampleEntry sample{};
    RecordData record;
    PublishSettings publish;
};

TEST_F(MqttBrokerTest, EveryItemArrivesAcrossABrokerRestartAndARecorderRestart) {
    test::CSubscriber subscriber(broker->Port());
    ASSERT_TRUE(subscriber.WaitSubscribed());
    {
        CRecordPublish worker(publish, 0);
        worker.OnStart();
        Records(worker, 20);
        ASSERT_TRUE(subscriber.WaitFor(20)) << Report(subscriber);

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
    ASSERT_TRUE(subscriber.WaitFor(70)) << Report(subscriber);

    const auto items = subscriber.Items();
    EXPECT_EQ(items.size(), 70u);
    EXPECT_EQ(items.rbegin()->first, 70u);
    for (const auto& [seq, item] : items) {
        EXPECT_FALSE(item.tsChanged) << seq;
    }
    const std::string log = test::ReadText(folder + "Log.txt");
    EXPECT_NE(log.find("Publish link down (" + publish.url + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("Publish link up (" + publish.url + ")"), std::string::npos) << log;
    EXPECT_EQ(restarted.Status().state, PublishLinkState::Up);
}

}  // namespace
}  // namespace vantrel
