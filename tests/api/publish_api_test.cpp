// /publish_status.json: what the browser's status pill shows, without the password.

#include "api/publish_api.h"

#include <gtest/gtest.h>

#include <string>

#include "../storage/storage_fixture.h"
#include "publish/record_publish.h"
#include "record/record_data.h"
#include "sample/sample_entry.h"

namespace vantrel {
namespace {

// A broker that never answers.
class CUnreachableLink : public CPublishLink {
  public:
    // Always fails with a reason, so the worker never leaves the connecting state and keeps every
    // record in its spool.
    bool Connect(std::string& reason) override {
        reason = "connection refused";
        return false;
    }
    bool Publish(std::string_view, std::string_view, int32_t&) override { return false; }
    void Service(int32_t, CPublishLinkEvents&) override {}
    void Disconnect() override {}
};

using PublishApiTest = test::StorageTest;

// Three records are spooled, then the injected clock moves 42,500 ms, which the status reports as
// 42 whole seconds of age. The password must not appear, though passwordSet is 1.
TEST_F(PublishApiTest, StatusShowsTheSpoolDepthAndAgeButNeverThePassword) {
    PublishSettings settings;
    settings.enabled = true;
    settings.url = "mqtt://broker:1883";
    settings.recorder = "line-1";
    settings.password = "s3cret";
    settings.samples = SampleRate::Tick;
    int64_t now = 1'797'206'400'000;
    // The clock lambda reads `now` by reference, so advancing `now` ages the spooled records
    // without waiting.
    CRecordPublish worker(settings, 0, std::make_unique<CUnreachableLink>(),
                          [&now] { return now; });

    RecorderSettings recorder{};
    SetDefaults(recorder);
    SampleEntry sample{};
    RecordData record;
    record.settings = &recorder;
    record.sample = &sample;
    for (int i = 0; i < 3; ++i) {
        worker.OnRecord(record);
    }
    now += 42'500;

    char answer[4096] = {};
    const int32_t length = GetPublishStatus("/publish_status.json", answer, sizeof answer, &worker);
    ASSERT_GT(length, 0);
    const std::string status(answer, static_cast<size_t>(length));
    // The broker URL comes back with its slashes escaped as \/.
    EXPECT_TRUE(status.starts_with(R"({"state":"connecting","broker":"mqtt:\/\/broker:1883",)"
                                   R"("recorder":"line-1","passwordSet":1,"spoolMessages":3,)"))
        << status;
    EXPECT_TRUE(status.ends_with(R"("oldestAgeSeconds":42,"droppedItems":0,"lastError":""})"))
        << status;
    EXPECT_EQ(status.find("s3cret"), std::string::npos);

    // Without a worker the answer is {"state":"off"}. The return value is its 15 bytes, not
    // counting the terminating NUL.
    EXPECT_EQ(GetPublishStatus("/publish_status.json", answer, sizeof answer, nullptr), 15);
    EXPECT_STREQ(answer, R"({"state":"off"})");
}

}  // namespace
}  // namespace vantrel
