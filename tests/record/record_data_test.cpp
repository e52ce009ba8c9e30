#include "record/record_data.h"

#include <gtest/gtest.h>

#include "pipeline_fixture.h"
#include "sample/sample_entry.h"

namespace vantrel::test {
namespace {

class RecordDataCopy : public ::testing::Test {
  protected:
    RecordDataCopy() : settings(MakeSettings()) {
        entry.tick.timeValue = 1234;
        entry.ai[3] = 77;
        source.settings = settings.get();
        source.sample = &entry;
        source.trigger = 1;
        source.resetMask = 0x8001;
        source.ai[2] = 1.5;
        source.di[1] = 1;
        source.oi[15] = -2.5;
        source.doState[0] = 1;
        source.zone[31] = 4;
        source.aiPercent[0] = 10500.0;
        source.events.push_back({"message", 0xFF0000, kEventAiZone, 3});
    }
    void ExpectValuesCopied(const RecordData& copy) const {
        EXPECT_EQ(copy.trigger, 1);
        EXPECT_EQ(copy.resetMask, 0x8001u);
        EXPECT_EQ(copy.ai, source.ai);
        EXPECT_EQ(copy.di, source.di);
        EXPECT_EQ(copy.oi, source.oi);
        EXPECT_EQ(copy.doState, source.doState);
        EXPECT_EQ(copy.zone, source.zone);
        EXPECT_EQ(copy.aiPercent, source.aiPercent);
        EXPECT_TRUE(copy.events.empty());
    }

    std::unique_ptr<RecorderSettings> settings;
    SampleEntry entry;
    RecordData source;
};

TEST_F(RecordDataCopy, WithoutOwnedCopiesSharesSettingsAndSample) {
    RecordData copy;
    EXPECT_EQ(copy.ownsCopies, 0);
    EXPECT_EQ(copy.settings, nullptr);
    copy.copy(source);
    ExpectValuesCopied(copy);
    EXPECT_EQ(copy.settings, settings.get());
    EXPECT_EQ(copy.sample, &entry);
}

TEST_F(RecordDataCopy, WithOwnedCopiesKeepsItsOwnSettingsAndSample) {
    RecordData copy(true);
    EXPECT_EQ(copy.ownsCopies, 1);
    ASSERT_NE(copy.settings, nullptr);
    ASSERT_NE(copy.sample, nullptr);
    EXPECT_EQ(copy.sample->tick.timeValue, 0);
    const RecorderSettings* own = copy.settings;
    copy.events.push_back({"kept", 0, kEventDiState, 0});
    copy.copy(source);
    EXPECT_EQ(copy.events.size(), 1u);  // events are never copied, in either direction
    copy.events.clear();
    ExpectValuesCopied(copy);
    EXPECT_EQ(copy.settings, own);
    EXPECT_EQ(copy.settings->CFG_WEB.PORT, settings->CFG_WEB.PORT);
    EXPECT_EQ(copy.sample->tick.timeValue, 1234);
    EXPECT_EQ(copy.sample->ai[3], 77);
    // The copy survives the sample it was taken from.
    entry.tick.timeValue = 99;
    EXPECT_EQ(copy.sample->tick.timeValue, 1234);
}

}  // namespace
}  // namespace vantrel::test
