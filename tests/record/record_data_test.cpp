/*
 * Checks RecordData::copy in its two modes. A default RecordData takes over the source's settings
 * and sample pointers. One built with true keeps its own settings and sample and copies their
 * contents into them. The fixture builds one source whose arrays each have a single non-default
 * element, so an array left uncopied would fail the element-wise comparison. Both tests compare
 * through ExpectValuesCopied, which also requires the copy's events to stay empty although the
 * source holds one.
 */
#include "record/record_data.h"

#include <gtest/gtest.h>

#include "pipeline_fixture.h"
#include "sample/sample_entry.h"

namespace vantrel::test {
namespace {

class RecordDataCopy : public ::testing::Test {
  protected:
    RecordDataCopy() : settings_(MakeSettings()) {
        entry_.tick.timeValue = 1234;
        entry_.ai[3] = 77;
        source_.settings = settings_.get();
        source_.sample = &entry_;
        source_.trigger = 1;
        source_.resetMask = 0x8001;
        source_.ai[2] = 1.5;
        source_.di[1] = 1;
        source_.oi[15] = -2.5;
        source_.doState[0] = 1;
        source_.zone[31] = 4;
        source_.aiPercent[0] = 10500.0;
        source_.events.push_back({"message", 0xFF0000, kEventAiZone, 3});
    }
    void ExpectValuesCopied(const RecordData& copy) const {
        EXPECT_EQ(copy.trigger, 1);
        EXPECT_EQ(copy.resetMask, 0x8001u);
        EXPECT_EQ(copy.ai, source_.ai);
        EXPECT_EQ(copy.di, source_.di);
        EXPECT_EQ(copy.oi, source_.oi);
        EXPECT_EQ(copy.doState, source_.doState);
        EXPECT_EQ(copy.zone, source_.zone);
        EXPECT_EQ(copy.aiPercent, source_.aiPercent);
        // The source holds one event, so an empty list here shows that copy leaves events out.
        EXPECT_TRUE(copy.events.empty());
    }

    std::unique_ptr<RecorderSettings> settings_;
    SampleEntry entry_;
    RecordData source_;
};

TEST_F(RecordDataCopy, WithoutOwnedCopiesSharesSettingsAndSample) {
    RecordData copy;
    EXPECT_EQ(copy.ownsCopies, 0);
    EXPECT_EQ(copy.settings, nullptr);
    copy.copy(source_);
    ExpectValuesCopied(copy);
    EXPECT_EQ(copy.settings, settings_.get());
    EXPECT_EQ(copy.sample, &entry_);
}

TEST_F(RecordDataCopy, WithOwnedCopiesKeepsItsOwnSettingsAndSample) {
    // Passing true gives the record settings and a sample of its own before any copy, with the
    // sample's tick time still zero.
    RecordData copy(true);
    EXPECT_EQ(copy.ownsCopies, 1);
    ASSERT_NE(copy.settings, nullptr);
    ASSERT_NE(copy.sample, nullptr);
    EXPECT_EQ(copy.sample->tick.timeValue, 0);
    const RecorderSettings* own = copy.settings;
    copy.events.push_back({"kept", 0, kEventDiState, 0});
    copy.copy(source_);
    EXPECT_EQ(copy.events.size(), 1u);  // events are never copied, in either direction
    copy.events.clear();
    ExpectValuesCopied(copy);
    // The pointer is unchanged: copy overwrote the contents of the owned settings instead of
    // pointing at the source's.
    EXPECT_EQ(copy.settings, own);
    EXPECT_EQ(copy.settings->CFG_WEB.PORT, settings_->CFG_WEB.PORT);
    EXPECT_EQ(copy.sample->tick.timeValue, 1234);
    EXPECT_EQ(copy.sample->ai[3], 77);
    // The copy survives the sample it was taken from.
    entry_.tick.timeValue = 99;
    EXPECT_EQ(copy.sample->tick.timeValue, 1234);
}

}  // namespace
}  // namespace vantrel::test
