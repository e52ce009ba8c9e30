// vantreld --publish against a real broker: samples at the storing rate, numbers that go on
// without a gap or a reuse after the recorder is killed and started again.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "broker_test.h"
#include "child_process.h"
#include "config/config_base.h"
#include "loopback.h"
#include "mqtt_subscriber.h"

namespace vantrel {
namespace {

class VantreldPublishTest : public test::BrokerTest {
  protected:
    void SetUp() override {
        BrokerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CConfigBase config;
        RecorderSettings settings = *config.Current();
        settings.CFG_WEB.PORT = static_cast<uint32_t>(FreeLoopbackPort());
        ASSERT_TRUE(config.Save(settings));
        test::WriteText(folder_ + "publish.conf", "recorder = line-7\n");
    }
    std::unique_ptr<test::CChildProcess> StartRecorder() {
        return std::make_unique<test::CChildProcess>(
            VANTRELD_PATH,
            std::vector<std::string>{"--data", folder_, "--html", folder_, "--publish",
                                     broker_->Url()},
            folder_ + "vantreld.err");
    }

    uint64_t AcknowledgedMark() const {
        const std::string text = test::ReadText(folder_ + "SPOOL/acked");
        return text.empty() ? 0 : std::stoull(text);
    }
};

TEST_F(VantreldPublishTest, AKilledRecorderGoesOnWithTheNextNumber) {
    test::CSubscriber subscriber(broker_->Port());
    ASSERT_TRUE(subscriber.WaitSubscribed());
    auto recorder = StartRecorder();
    ASSERT_TRUE(subscriber.WaitFor(30)) << subscriber.Summary();
    // Killed while numbers beyond the persisted acknowledgement mark are out: those are the
    // ones a restart could take again.
    for (uint64_t seen = 30; seen < AcknowledgedMark() + 3; ++seen) {
        ASSERT_TRUE(subscriber.WaitFor(seen + 1)) << subscriber.Summary();
    }
    recorder->Signal(SIGKILL);
    recorder->Wait(test::kDeliveryLimit);
    const uint64_t beforeKill = subscriber.Items().rbegin()->first;

    recorder = StartRecorder();
    ASSERT_TRUE(subscriber.WaitFor(beforeKill + 30)) << subscriber.Summary();
    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->Wait(test::kDeliveryLimit), 0);

    const auto items = subscriber.Items();
    // No gap: every number up to the last one arrived; none was used for two samples.
    EXPECT_EQ(items.size(), items.rbegin()->first) << subscriber.Summary();
    std::string previousTs;
    for (const auto& [seq, item] : items) {
        EXPECT_FALSE(item.tsChanged) << seq;
        // Numbers follow the ticks: a number taken again after the kill would come with an
        // earlier time than the one before it.
        EXPECT_LE(previousTs, item.ts) << seq;
        previousTs = item.ts;
    }
    EXPECT_NE(test::ReadText(folder_ + "Log.txt").find("Start Vantrel"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
