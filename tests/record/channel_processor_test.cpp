#include "record/channel_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pipeline_fixture.h"
#include "record/zone_classify.h"

namespace vantrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void SetText(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}
#define SET_TEXT(field, text) SetText(field, sizeof(field), text)

std::vector<std::string> Messages(const SeenRecord& record) {
    std::vector<std::string> messages;
    for (const auto& event : record.events) {
        messages.push_back(event.message);
    }
    return messages;
}

TEST_F(PipelineTest, ScalesAiWithAndWithoutRangeLimit) {
    AiSettings& band = settings_->CFG_AI[6];
    band.MODE = OnOff::Enable;  // input -10..10 of which 1..5 is used
    settings_->CFG_AI[7] = band;
    settings_->CFG_AI[8].MODE = OnOff::Enable;
    settings_->CFG_AI[8].PRE_UPPER = settings_->CFG_AI[8].PRE_LOWER = 3.0;
    settings_->CFG_AI[8].ZERO = 7.0;
    settings_->CFG_AI[9].ZERO = -50.0;
    settings_->CFG_AI[9].SPAN = 50.0;
    Republish();
    Start();
    const auto r = Feed(MakeEntry({-25000, 25000, 30000, 0, 26000, -30000, 2500, 12500, 12345, 0}));
    EXPECT_THAT(std::vector<double>(r.ai.begin(), r.ai.begin() + 10),
                ElementsAre(0.0, 100.0, 105.0, 50.0, 102.0, -5.0, 0.0, 100.0, 7.0, 0.0));
    EXPECT_EQ(processor_.Current().aiPercent[2], 10500.0);
    EXPECT_EQ(processor_.Current().aiPercent[5], -500.0);
    EXPECT_EQ(processor_.Current().aiPercent[4], 10200.0);
}

TEST_F(PipelineTest, FirstSampleOnlyInitialisesAndSecondIsEvaluatedFresh) {
    AlarmSettings& alarm = settings_->ALARM.AI[0];
    alarm.NUM = 2;
    alarm.ZONE[0].U = 50.0;
    alarm.ZONE[1].L = 50.0;
    SET_TEXT(alarm.ZONE[1].UPPER, "high");
    alarm.ZONE[1].RESET_OI = 1;
    settings_->CFG_OI[0].TYPE = OiType::Max;
    settings_->CFG_OI[0].PARAM_X[1] = {OperandSource::Ai, 0, 0.0};
    Republish();
    Start();
    EXPECT_THAT(worker_->Seen(), IsEmpty());
    const auto first = FeedValue(70.0);
    EXPECT_EQ(first.zone[0], 1);
    EXPECT_THAT(first.events, IsEmpty());
    EXPECT_EQ(first.resetMask, 1u);
    // The reset bit set by the fresh sample is no rising edge for the next one.
    FeedValue(60.0);
    EXPECT_EQ(FeedValue(65.0).oi[0], 70.0);
    EXPECT_EQ(worker_->Seen().size(), 3u);
}

class ZoneWalkTest : public PipelineTest {
  protected:
    void SetUp() override {
        AlarmSettings& alarm = settings_->ALARM.AI[0];
        alarm.NUM = 2;
        alarm.ZONE[0].U = 50.0;
        alarm.ZONE[1].L = 60.0;
        alarm.ZONE[1].COLOR = 0xFF0000;
        alarm.ZONE[0].COLOR = 0x0000FF;
        SET_TEXT(alarm.ZONE[1].UPPER, "rose");
        SET_TEXT(alarm.ZONE[1].LOWER, "never");
        SET_TEXT(alarm.ZONE[0].LOWER, "fell");
        SET_TEXT(alarm.ZONE[0].UPPER, "never");
        Republish();
        Start();
    }
};

TEST_F(ZoneWalkTest, DeadBandKeepsTheSideTheValueCameFrom) {
    std::vector<int16_t> zones;
    std::vector<std::vector<std::string>> messages;
    for (double v : {40.0, 55.0, 65.0, 55.0, 45.0}) {
        const auto r = FeedValue(v);
        zones.push_back(r.zone[0]);
        messages.push_back(Messages(r));
    }
    EXPECT_THAT(zones, ElementsAre(0, 0, 1, 1, 0));
    EXPECT_THAT(messages, ElementsAre(IsEmpty(), IsEmpty(), ElementsAre("rose"), IsEmpty(),
                                      ElementsAre("fell")));
    const auto events = worker_->Seen()[2].events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].color, 0xFF0000u);
    EXPECT_EQ(events[0].kind, kEventAiZone);
    EXPECT_EQ(events[0].channel, 0);
}

TEST_F(ZoneWalkTest, SettingsChangeReevaluatesFreshWithoutEvents) {
    FeedValue(65.0);
    FeedValue(55.0);  // dead band, stays in zone 1
    settings_->ALARM.AI[0].ZONE[1].COLOR = 0x00FF00;
    Republish();
    const auto fresh = FeedValue(55.0);
    EXPECT_EQ(fresh.zone[0], 0);  // lower zone, no memory
    EXPECT_THAT(fresh.events, IsEmpty());
    const auto moved = FeedValue(70.0);
    EXPECT_THAT(Messages(moved), ElementsAre("rose"));
}

TEST_F(ZoneWalkTest, OtherSettingsDoNotRestartEvaluation) {
    settings_->ALARM.AI[0].ZONE[1].DELAY = 3;
    Republish();
    FeedValue(40.0);  // fresh after the change
    FeedValue(65.0);  // candidate, 3 ticks to go
    settings_->CFG_WEB.PORT = 8080;
    settings_->CFG_REC.PRE = 10;
    Republish();
    EXPECT_EQ(FeedValue(65.0).zone[0], 0);
    EXPECT_EQ(FeedValue(65.0).zone[0], 0);
    const auto confirmed = FeedValue(65.0);
    EXPECT_EQ(confirmed.zone[0], 1);
    EXPECT_THAT(Messages(confirmed), ElementsAre("rose"));
}

TEST(ZoneClassify, BoundariesOfTheDefaultZones) {
    auto settings = MakeSettings();
    AlarmSettings alarm = settings->ALARM.AI[0];
    alarm.NUM = 5;
    EXPECT_EQ(ClassifyFresh(alarm, 20.0), 0);
    EXPECT_EQ(ClassifyFresh(alarm, 20.000001), 1);
    EXPECT_EQ(ClassifyFresh(alarm, -1e10), 0);
    EXPECT_EQ(ClassifyFresh(alarm, 80.5), 4);
    EXPECT_EQ(ClassifyFresh(alarm, 1e10), 4);
    alarm.NUM = 3;
    EXPECT_EQ(ClassifyFresh(alarm, 1e10), 2);
    alarm.NUM = 1;
    EXPECT_EQ(ClassifyFresh(alarm, 99.0), 0);
    EXPECT_EQ(ClassifyWithMemory(alarm, 99.0, 0, 0), 0);
    alarm.NUM = 5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ClassifyWithMemory(alarm, nan, 3, 3), 3);
    EXPECT_EQ(ClassifyFresh(alarm, nan), 0);
    // Contradicting limits leave no dead band: above U(0) is zone 1.
    alarm.ZONE[1].L = 10.0;
    EXPECT_EQ(ClassifyWithMemory(alarm, 15.0, 0, 0), 0);
    EXPECT_EQ(ClassifyWithMemory(alarm, 25.0, 0, 0), 1);
}

class ZoneDelayTest : public PipelineTest {
  protected:
    void SetUp() override {
        AlarmSettings& alarm = settings_->ALARM.AI[0];
        alarm.NUM = 5;  // 20 / 40 / 60 / 80
        alarm.ZONE[3].DELAY = 5;
        SET_TEXT(alarm.ZONE[3].UPPER, "zone 4");
        Republish();
        Start();
        FeedValue(30.0);  // zone 1
    }
};

TEST_F(ZoneDelayTest, ConfirmsOnTheFifthSampleAfterTheFirst) {
    EXPECT_EQ(FeedValue(70.0).zone[0], 1);
    for (int s = 0; s < 4; ++s) {
        const auto r = FeedValue(70.0);
        EXPECT_EQ(r.zone[0], 1);
        EXPECT_THAT(r.events, IsEmpty());
    }
    const auto confirmed = FeedValue(70.0);
    EXPECT_EQ(confirmed.zone[0], 3);
    EXPECT_THAT(Messages(confirmed), ElementsAre("zone 4"));
}

TEST_F(ZoneDelayTest, FallingBackDropsTheCandidate) {
    FeedValue(70.0);
    FeedValue(70.0);
    EXPECT_EQ(FeedValue(30.0).zone[0], 1);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(FeedValue(70.0).zone[0], 1) << "sample " << s;
    }
    EXPECT_EQ(FeedValue(70.0).zone[0], 3);
    int events = 0;
    for (const auto& r : worker_->Seen()) {
        events += static_cast<int>(r.events.size());
    }
    EXPECT_EQ(events, 1);
}

class ZoneJumpTest : public PipelineTest {
  protected:
    void SetUp() override {
        AlarmSettings& alarm = settings_->ALARM.AI[0];
        alarm.NUM = 5;
        for (int z = 0; z < 5; ++z) {
            alarm.ZONE[z].RESET_OI = 1u << (z + 4);
            alarm.ZONE[z].COLOR = 0x10 * (z + 1);
        }
        SET_TEXT(alarm.ZONE[1].UPPER, "up 2");
        SET_TEXT(alarm.ZONE[3].UPPER, "up 4");
        SET_TEXT(alarm.ZONE[0].LOWER, "down 1");
        SET_TEXT(alarm.ZONE[2].LOWER, "down 3");
        SET_TEXT(alarm.ZONE[1].LOWER, "down 2");
        alarm.ZONE[2].TRIG = OnOff::Enable;
        Republish();
        Start();
        FeedValue(10.0);
    }
};

TEST_F(ZoneJumpTest, OneMessagePerZonePassedInOrder) {
    const auto up = FeedValue(70.0);
    EXPECT_EQ(up.zone[0], 3);
    EXPECT_THAT(Messages(up), ElementsAre("up 2", "up 4"));
    EXPECT_EQ(up.events[0].color, 0x20u);
    EXPECT_EQ(up.events[1].color, 0x40u);
    EXPECT_EQ(up.trigger, 1);  // zone 3 was passed
    EXPECT_EQ(up.resetMask, (1u << 5) | (1u << 6) | (1u << 7));

    const auto stay = FeedValue(75.0);
    EXPECT_EQ(stay.trigger, 0);
    EXPECT_EQ(stay.resetMask, 1u << 7);

    const auto down = FeedValue(5.0);
    EXPECT_THAT(Messages(down), ElementsAre("down 3", "down 2", "down 1"));
    EXPECT_EQ(down.trigger, 1);
    EXPECT_EQ(down.resetMask, (1u << 4) | (1u << 5) | (1u << 6));
}

TEST_F(PipelineTest, TriggerHoldsWhileTheChannelStaysInItsZone) {
    AlarmSettings& alarm = settings_->ALARM.AI[0];
    alarm.NUM = 2;
    alarm.ZONE[0].U = alarm.ZONE[1].L = 50.0;
    alarm.ZONE[1].TRIG = OnOff::Enable;
    Republish();
    Start();
    std::vector<int> triggers;
    for (double v : {60.0, 70.0, 80.0, 40.0, 30.0}) {
        triggers.push_back(FeedValue(v).trigger);
    }
    EXPECT_THAT(triggers, ElementsAre(1, 1, 1, 0, 0));
}

TEST_F(PipelineTest, ChannelWithoutZonesRaisesNothing) {
    AlarmSettings& alarm = settings_->ALARM.AI[0];
    alarm.NUM = 0;
    for (auto& zone : alarm.ZONE) {
        zone.TRIG = OnOff::Enable;
        zone.DO = 3;
        zone.RESET_OI = 1;
        SET_TEXT(zone.UPPER, "up");
        SET_TEXT(zone.LOWER, "down");
    }
    Republish();
    Start();
    for (double v : {10.0, 90.0, 10.0}) {
        const auto r = FeedValue(v);
        EXPECT_EQ(r.zone[0], 0);
        EXPECT_THAT(r.events, IsEmpty());
        EXPECT_EQ(r.trigger, 0);
        EXPECT_EQ(r.resetMask, 0u);
        EXPECT_THAT(r.doState, ElementsAre(0, 0));
    }
}

TEST_F(PipelineTest, DoStateFromZonesAndLevelInvertedToTheUnit) {
    AlarmSettings& alarm = settings_->ALARM.AI[0];
    alarm.NUM = 2;
    alarm.ZONE[0].U = alarm.ZONE[1].L = 50.0;
    alarm.ZONE[1].DO = 0x1 | 0x4;  // DO1, and an output that does not exist
    AlarmSettings& oiAlarm = settings_->ALARM.OI[3];
    oiAlarm = alarm;
    oiAlarm.ZONE[1].DO = 0x2;
    settings_->CFG_OI[3].TYPE = OiType::Add;
    settings_->CFG_OI[3].PARAM_X[1] = {OperandSource::Ai, 1, 0.0};
    settings_->CFG_OI[3].PARAM_K[1] = {OperandSource::Const, 0, 1.0};
    settings_->CFG_DO[0].INVERT = OnOff::Enable;
    Republish();
    Start();
    const auto idle = Feed(MakeEntry({RawOf(10.0), RawOf(10.0)}));
    EXPECT_THAT(idle.doState, ElementsAre(0, 0));
    const auto ai = Feed(MakeEntry({RawOf(90.0), RawOf(10.0)}));
    EXPECT_THAT(ai.doState, ElementsAre(1, 0));
    const auto both = Feed(MakeEntry({RawOf(90.0), RawOf(90.0)}));
    EXPECT_THAT(both.doState, ElementsAre(1, 1));
    using Levels = std::array<int16_t, 2>;
    EXPECT_THAT(io_->Writes(), ElementsAre(Levels{1, 0}, Levels{0, 0}, Levels{0, 1}));
}

class DiTest : public PipelineTest {
  protected:
    void SetUp() override {
        settings_->ALARM.DI[0][1].DELAY = 3;
        SET_TEXT(settings_->ALARM.DI[0][1].MESSAGE, "on");
        SET_TEXT(settings_->ALARM.DI[0][0].MESSAGE, "off");
        settings_->ALARM.DI[0][1].COLOR = 0x00FF00;
    }
    std::vector<int> Run(std::initializer_list<int16_t> levels) {
        std::vector<int> states;
        for (int16_t level : levels) {
            states.push_back(FeedValue(0.0, {level, 0}).di[0]);
        }
        return states;
    }
};

TEST_F(DiTest, NewLevelIsTakenOnTheSampleAfterItsDelay) {
    Republish();
    Start();
    EXPECT_THAT(Run({0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0}),
                ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0));
    const auto seen = worker_->Seen();
    EXPECT_THAT(Messages(seen[8]), ElementsAre("on"));
    EXPECT_EQ(seen[8].events[0].kind, kEventDiState);
    EXPECT_EQ(seen[8].events[0].color, 0x00FF00u);
    EXPECT_THAT(Messages(seen[10]), ElementsAre("off"));
}

TEST_F(DiTest, InvertAppliesBeforeTheDelayAndToTheFreshState) {
    settings_->CFG_DI[0].INVERT = OnOff::Enable;
    Republish();
    Start();
    EXPECT_THAT(Run({0, 1, 0, 0, 0, 0}), ElementsAre(1, 0, 0, 0, 0, 1));
}

TEST_F(PipelineTest, DiResetFiresOncePerRisingEdge) {
    settings_->ALARM.DI[0][1].RESET_OI = 1u << 2;
    OiSettings& counter = settings_->CFG_OI[2];  // counts samples since its last reset
    counter.TYPE = OiType::Anasum;
    counter.PARAM_X[1] = {OperandSource::Const, 0, 1.0};
    counter.PARAM_K[1] = {OperandSource::Const, 0, 60000.0};
    counter.PARAM_K[3] = {OperandSource::Const, 0, -1.0};
    Republish();
    Start();
    std::vector<double> values;
    for (int16_t level : {1, 1, 0, 1, 1, 1, 0, 0, 1, 1}) {
        values.push_back(FeedValue(0.0, {level, 0}).oi[2]);
    }
    // The fresh first sample resets nothing; each rising edge resets after the workers saw
    // the record.
    EXPECT_THAT(values, ElementsAre(1, 2, 3, 4, 1, 2, 3, 4, 5, 1));
}

TEST_F(PipelineTest, EventsAreOrderedAiDiOi) {
    for (int c : {0, 3}) {
        settings_->ALARM.AI[c].NUM = 2;
        settings_->ALARM.AI[c].ZONE[0].U = settings_->ALARM.AI[c].ZONE[1].L = 50.0;
        SetText(settings_->ALARM.AI[c].ZONE[1].UPPER, kMessageLength + 1,
                ("AI" + std::to_string(c)).c_str());
    }
    settings_->ALARM.OI[0] = settings_->ALARM.AI[0];
    SET_TEXT(settings_->ALARM.OI[0].ZONE[1].UPPER, "OI0");
    settings_->CFG_OI[0].TYPE = OiType::Add;
    settings_->CFG_OI[0].PARAM_X[1] = {OperandSource::Ai, 0, 0.0};
    settings_->CFG_OI[0].PARAM_K[1] = {OperandSource::Const, 0, 1.0};
    SET_TEXT(settings_->ALARM.DI[1][1].MESSAGE, "DI1");
    Republish();
    Start();
    Feed(MakeEntry({RawOf(10.0), 0, 0, RawOf(10.0)}));
    const auto r = Feed(MakeEntry({RawOf(90.0), 0, 0, RawOf(90.0)}, {0, 1}));
    EXPECT_THAT(Messages(r), ElementsAre("AI0", "AI3", "DI1", "OI0"));
    EXPECT_EQ(r.events[1].channel, 3);
    EXPECT_EQ(r.events[2].channel, 1);
    EXPECT_EQ(r.events[3].kind, kEventOiZone);
}

TEST_F(PipelineTest, FailingFunctionKeepsThePreviousValue) {
    OiSettings& div = settings_->CFG_OI[1];
    div.TYPE = OiType::Div;
    div.PARAM_X[1] = {OperandSource::Const, 0, 10.0};
    div.PARAM_K[1] = {OperandSource::Const, 0, 1.0};
    div.PARAM_X[2] = {OperandSource::Ai, 0, 0.0};
    div.PARAM_K[2] = {OperandSource::Const, 0, 1.0};
    Republish();
    Start();
    EXPECT_EQ(FeedValue(0.0).oi[1], 0.0);  // first sample keeps the initial 0
    EXPECT_EQ(FeedValue(5.0).oi[1], 2.0);
    EXPECT_EQ(FeedValue(0.0).oi[1], 2.0);
}

TEST_F(PipelineTest, UnknownFunctionLeavesTheLastComputedValue) {
    settings_->CFG_OI[4].TYPE = OiType::Add;
    settings_->CFG_OI[4].PARAM_A[0] = {OperandSource::Const, 0, 5.0};
    Republish();
    Start();
    EXPECT_EQ(FeedValue(0.0).oi[4], 5.0);
    settings_->CFG_OI[4].TYPE = static_cast<OiType>(18);
    Republish();
    EXPECT_EQ(FeedValue(0.0).oi[4], 5.0);
}

TEST_F(PipelineTest, ChainedOperandsReadLowerChannelsOfTheSameSample) {
    // OI0 = AI0, OI1 = OI0 (same sample), OI2 = OI3 (one sample late), OI3 = AI0.
    const auto follow = [this](int n, OperandSource source, uint16_t channel) {
        settings_->CFG_OI[n].TYPE = OiType::Add;
        settings_->CFG_OI[n].PARAM_X[1] = {source, channel, 0.0};
        settings_->CFG_OI[n].PARAM_K[1] = {OperandSource::Const, 0, 1.0};
    };
    follow(0, OperandSource::Ai, 0);
    follow(1, OperandSource::Oi, 0);
    follow(2, OperandSource::Oi, 3);
    follow(3, OperandSource::Ai, 0);
    Republish();
    Start();
    FeedValue(10.0);
    const auto r = FeedValue(20.0);
    EXPECT_THAT(std::vector<double>(r.oi.begin(), r.oi.begin() + 4),
                ElementsAre(20.0, 20.0, 10.0, 20.0));
}

}  // namespace
}  // namespace vantrel::test
