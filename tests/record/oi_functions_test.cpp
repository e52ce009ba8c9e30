/*
 * Checks the OI functions one sample at a time by calling their entries in kOiCompute and kOiReset
 * directly. MakeOi builds settings whose X1..X3 read AI0..AI2 of the current record, with the
 * listed K and A slots as constants. Step writes a sample's inputs into that record and runs the
 * function for channel 0. An OiChannelState carried from one Step to the next holds whatever a
 * function keeps between samples. A result with no value means the function keeps its previous
 * output; the tables mark this with kKeep.
 */
#include "record/oi_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sample/sample_entry.h"

namespace vantrel {
namespace {

// Infinity serves as the marker because no case expects an infinite result. An expected kKeep
// means Step must return no value.
constexpr double kKeep = std::numeric_limits<double>::infinity();  // "keeps previous value"
// NaN never compares equal, so the test checks NaN expectations with std::isnan and not with a
// tolerance.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A K or A slot with its constant: {1, 2} sets K1 to 2, and {0, 5} in the A list sets A0 to 5.
struct Slot {
    int index;
    double value;
};

// X1..X3 are read from AI0..AI2 of the current record; every K and A slot is a constant.
struct OiCase {
    std::string name;
    OiType type;
    std::vector<Slot> k;
    std::vector<Slot> a;
    std::vector<std::vector<double>> inputs;  // X1, X2, X3 of each sample
    std::vector<double> expected;             // kKeep: the function leaves the value
};

// Starts from oi{}, so X slots above 3 and any K or A slot not listed stay zero-initialised. X
// uses indices 1..3 and leaves PARAM_X[0] untouched.
OiSettings MakeOi(const OiCase& c) {
    OiSettings oi{};
    oi.TYPE = c.type;
    for (int x = 1; x <= 3; ++x) {
        oi.PARAM_X[x] = {OperandSource::Ai, static_cast<uint16_t>(x - 1), 0.0};
    }
    for (const Slot& s : c.k) {
        oi.PARAM_K[s.index] = {OperandSource::Const, 0, s.value};
    }
    for (const Slot& s : c.a) {
        oi.PARAM_A[s.index] = {OperandSource::Const, 0, s.value};
    }
    return oi;
}

// Overwrites only the first x.size() AI values, so the higher channels keep what earlier samples
// wrote. `previous` is never updated here, so it stays default-constructed throughout.
std::optional<double> Step(const OiSettings& oi, OiChannelState& state, RecordData& previous,
                           RecordData& current, const std::vector<double>& x) {
    for (size_t i = 0; i < x.size(); ++i) {
        current.ai[i] = x[i];
    }
    const OiInputs in(0, oi, previous, current);
    // Dispatches on the type as an index into kOiCompute. `in` holds channel index 0, the settings
    // and both records.
    return kOiCompute[static_cast<int>(oi.TYPE)](in, state);
}

// Worked cases: AddWeighted gives 2·3 + 1·4 − 1·1 + 0.5 = 9.5. MovaveFour with K1 = 4 averages at
// most the last four inputs, so its fifth value is (8+12+16+20)/4 = 14. DivByZeroKeeps gives no
// value for 10/0 and then 10/5 = 2.
class OiFunctionTable : public ::testing::TestWithParam<OiCase> {};

// One state object runs through all samples of a case, so the stateful types (Movave, Delay, Max,
// Min, Anasum, F) see every earlier input of that case.
TEST_P(OiFunctionTable, ProducesEachSampleValue) {
    const OiCase& c = GetParam();
    ASSERT_EQ(c.inputs.size(), c.expected.size());
    const OiSettings oi = MakeOi(c);
    OiChannelState state;
    RecordData previous;
    RecordData current;
    for (size_t s = 0; s < c.inputs.size(); ++s) {
        const auto got = Step(oi, state, previous, current, c.inputs[s]);
        const double want = c.expected[s];
        if (want == kKeep) {
            EXPECT_FALSE(got.has_value()) << "sample " << s << " gave " << *got;
        } else if (std::isnan(want)) {
            ASSERT_TRUE(got.has_value());
            EXPECT_TRUE(std::isnan(*got)) << "sample " << s;
        } else {
            ASSERT_TRUE(got.has_value()) << "sample " << s;
            // The tolerance combines a relative and an absolute part, so an expected value of 0
            // still allows a 1e-12 difference.
            EXPECT_NEAR(*got, want, std::abs(want) * 1e-12 + 1e-12) << "sample " << s;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Functions, OiFunctionTable,
    ::testing::Values(
        OiCase{"None", OiType::None, {}, {}, {{7}}, {0}},
        OiCase{"AddOnlyOffset", OiType::Add, {}, {{0, 5}}, {{9, 9, 9}, {1, 2, 3}}, {5, 5}},
        OiCase{"AddWeighted", OiType::Add, {{1, 2}, {2, 1}, {3, -1}}, {{0, 0.5}}, {{3, 4, 1}}, {9.5}},
        OiCase{"AddLimitedHigh", OiType::Add, {{1, 1e10}}, {}, {{10}}, {1e10}},
        OiCase{"AddLimitedLow", OiType::Add, {{1, -1e10}}, {}, {{10}}, {-1e10}},
        OiCase{"Mul", OiType::Mul, {{1, 2}, {2, 1}}, {{0, 1}, {1, 1}, {2, 1}}, {{3, 2}}, {22}},
        OiCase{"Div", OiType::Div, {{1, 1}, {2, 1}}, {{0, 1}}, {{10, 4}}, {3.5}},
        OiCase{"DivByZeroKeeps", OiType::Div, {{1, 1}, {2, 1}}, {}, {{10, 0}, {10, 5}}, {kKeep, 2}},
        OiCase{"Sqrt", OiType::Sqrt, {{1, 1}}, {}, {{4}, {0}, {-1}}, {20, 0, kKeep}},
        OiCase{"MovaveFour", OiType::Movave, {{1, 4}}, {}, {{4}, {8}, {12}, {16}, {20}},
               {4, 6, 8, 10, 14}},
        OiCase{"MovaveZeroIsOne", OiType::Movave, {{1, 0}}, {}, {{3}, {9}}, {3, 9}},
        OiCase{"MovaveHugeIsSixtyFour", OiType::Movave, {{1, 1e9}}, {}, {{64}, {0}}, {64, 32}},
        OiCase{"DelayNoLag", OiType::Delay, {{1, 0}, {2, 2}}, {}, {{3}, {5}, {-1}}, {6, 10, -2}},
        OiCase{"DelayOneSecond", OiType::Delay, {{1, 1}, {2, 1}}, {}, {{0}, {11}, {11}, {11}},
               {0, 1, 1.0 + 10.0 / 11.0, 1.0 + 10.0 / 11.0 + (11.0 - 1.0 - 10.0 / 11.0) / 11.0}},
        OiCase{"DelayNegativeTimeIsZero", OiType::Delay, {{1, -5}, {2, 1}}, {}, {{1}, {4}}, {1, 4}},
        OiCase{"Exp", OiType::Exp, {}, {}, {{0}, {1000}}, {1, 1e10}},
        OiCase{"Log", OiType::Log, {}, {}, {{100}, {0}, {-1}}, {2, -1e10, kKeep}},
        OiCase{"Ln", OiType::Ln, {}, {}, {{std::exp(1.0)}, {0}, {-0.5}}, {1, -1e10, kKeep}},
        OiCase{"Max", OiType::Max, {}, {}, {{5}, {3}, {7}, {6}}, {5, 5, 7, 7}},
        OiCase{"Min", OiType::Min, {}, {}, {{5}, {3}, {7}, {2}}, {5, 3, 3, 2}},
        OiCase{"AnasumCutoutAndNegative", OiType::Anasum, {{1, 60000}, {2, 0}, {3, 5}}, {},
               {{5}, {4}, {6}, {-3}, {10}}, {0, 0, 6, 6, 16}},
        OiCase{"AnasumHours", OiType::Anasum, {{1, 3.6e6}, {2, 1}}, {}, {{2}, {3}}, {2, 5}},
        OiCase{"AnasumUnknownUnitIsMinutes", OiType::Anasum, {{1, 60000}, {2, 7}}, {}, {{2}}, {2}},
        OiCase{"AnasumRollsOver", OiType::Anasum, {{1, 60000}, {2, 0}}, {},
               {{1e10}, {3e9}, {1}}, {1e10, 3e9, 3e9 + 1}},
        OiCase{"Pow", OiType::Pow, {{1, 10}}, {}, {{2}, {-8}}, {1024, 1073741824}},
        OiCase{"PowNotANumberStored", OiType::Pow, {{1, 0.5}}, {}, {{-8}}, {kNaN}},
        OiCase{"FReferenceTemperature", OiType::F, {{1, 121.1}, {2, 10}}, {}, {{121.1}, {131.1}},
               {0.1 / 60, 0.1 / 60 + 1.0 / 60}},
        OiCase{"FZeroZKeeps", OiType::F, {{1, 121.1}, {2, 0}}, {}, {{121.1}}, {kKeep}},
        OiCase{"Alog", OiType::Alog, {}, {}, {{2}, {11}}, {100, 1e10}},
        OiCase{"Sca", OiType::Sca, {{1, 4}, {2, 20}, {3, 0}, {4, 100}}, {}, {{12}, {4}}, {50, 0}},
        OiCase{"ScaEqualEndsKeeps", OiType::Sca, {{1, 4}, {2, 4}, {3, 0}, {4, 100}}, {}, {{12}},
               {kKeep}}),
    [](const ::testing::TestParamInfo<OiCase>& p) { return p.param.name; });
// clang-format on

TEST(OiFunctions, AnasumOneMinuteAtFullInputCountsTheRate) {
    // With K2 and K3 at zero, 600 equal samples of 100 must add up to 60.
    const OiSettings oi = MakeOi({"", OiType::Anasum, {{1, 60}, {2, 0}, {3, 0}}, {}, {}, {}});
    OiChannelState state;
    RecordData previous;
    RecordData current;
    std::optional<double> value;
    for (int s = 0; s < 600; ++s) {
        value = Step(oi, state, previous, current, {100});
    }
    EXPECT_NEAR(*value, 60.0, 1e-9);
}

// At the reference temperature each sample adds 0.1/60, as the table's FReferenceTemperature case
// shows, so 600 samples give 600 × 0.1/60 = 1.
TEST(OiFunctions, FAtReferenceTemperatureGainsOnePerMinute) {
    const OiSettings oi = MakeOi({"", OiType::F, {{1, 121.1}, {2, 10}}, {}, {}, {}});
    OiChannelState state;
    RecordData previous;
    RecordData current;
    std::optional<double> value;
    for (int s = 0; s < 600; ++s) {
        value = Step(oi, state, previous, current, {121.1});
    }
    EXPECT_NEAR(*value, 1.0, 1e-9);
}

// After ten samples of 10 with a length of 8, the length changes to 16. The next result is then 42
// alone, with no blend of the earlier 10s.
TEST(OiFunctions, MovaveRestartsWhenItsLengthChanges) {
    OiSettings oi = MakeOi({"", OiType::Movave, {{1, 8}}, {}, {}, {}});
    OiChannelState state;
    RecordData previous;
    RecordData current;
    for (int s = 0; s < 10; ++s) {
        Step(oi, state, previous, current, {10});
    }
    oi.PARAM_K[1].CONST = 16;
    EXPECT_EQ(Step(oi, state, previous, current, {42}), 42.0);
}

// K1 reads a channel that Step never writes. The expected result shows a 64-sample window: after
// 64 samples of 64, a 0 gives (63·64 + 0)/64 = 63.
TEST(OiFunctions, MovaveWithAChannelAsLengthAveragesSixtyFour) {
    OiSettings oi = MakeOi({"", OiType::Movave, {}, {}, {}, {}});
    oi.PARAM_K[1] = {OperandSource::Ai, 5, 0.0};
    OiChannelState state;
    RecordData previous;
    RecordData current;
    for (int s = 0; s < 64; ++s) {
        Step(oi, state, previous, current, {64});
    }
    EXPECT_EQ(Step(oi, state, previous, current, {0}), 63.0);
}

// Switching TYPE keeps the state. The 10 held by Max then gives min(10, 12) = 10, and after that
// 8.
TEST(OiFunctions, MaxAndMinShareTheHeldValue) {
    OiSettings oi = MakeOi({"", OiType::Max, {}, {}, {}, {}});
    OiChannelState state;
    RecordData previous;
    RecordData current;
    Step(oi, state, previous, current, {10});
    oi.TYPE = OiType::Min;
    EXPECT_EQ(Step(oi, state, previous, current, {12}), 10.0);
    EXPECT_EQ(Step(oi, state, previous, current, {8}), 8.0);
}

TEST(OiFunctions, TimeGivesTheFieldOfTheSampleTick) {
    SampleEntry entry;
    entry.tick = {2024, 6, 15, 13, 45, 30, 0, 6, ZoneState::Standard, 0, TickOrigin::Primary};
    RecordData previous;
    RecordData current;
    // `in` reads the tick through this pointer, so `entry` must outlive every call below.
    current.sample = &entry;
    const std::vector<std::pair<double, double>> cases = {
        {0, 6}, {1, 15}, {2, 13}, {3, 45}, {4, 30}, {5, 6}, {5.9, 6}, {6, 0}, {7, 0}, {-1, 0}};
    for (const auto& [k, want] : cases) {
        OiSettings oi = MakeOi({"", OiType::Time, {{1, k}}, {}, {}, {}});
        OiChannelState state;
        const OiInputs in(0, oi, previous, current);
        EXPECT_EQ(kOiCompute[static_cast<int>(OiType::Time)](in, state), want) << "K1 " << k;
    }
}

// Channel 5 reads OI 3, a lower channel, at its current value (203). It reads itself and OI 9 at
// their previous values (105, 109). The unknown source 9 and AI index 40 both give 0, even with
// CONST set to 7.
TEST(OiFunctions, OiOperandReadsLowerChannelsNowAndOthersOneSampleLate) {
    RecordData previous;
    RecordData current;
    for (int n = 0; n < kOiCount; ++n) {
        previous.oi[n] = 100 + n;
        current.oi[n] = 200 + n;
    }
    current.di[1] = 1;
    OiSettings oi{};
    oi.PARAM_X[1] = {OperandSource::Oi, 3, 0.0};
    oi.PARAM_X[2] = {OperandSource::Oi, 5, 0.0};
    oi.PARAM_X[3] = {OperandSource::Oi, 9, 0.0};
    oi.PARAM_X[4] = {OperandSource::Di, 1, 0.0};
    oi.PARAM_X[5] = {static_cast<OperandSource>(9), 1, 7.0};
    oi.PARAM_X[6] = {OperandSource::Ai, 40, 7.0};
    const OiInputs in(5, oi, previous, current);
    EXPECT_EQ(in.X(1), 203.0);
    EXPECT_EQ(in.X(2), 105.0);  // itself: its own previous value
    EXPECT_EQ(in.X(3), 109.0);
    EXPECT_EQ(in.X(4), 1.0);
    EXPECT_EQ(in.X(5), 0.0);
    EXPECT_EQ(in.X(6), 0.0);
}

TEST(OiFunctions, ResetTableCoversExactlyTheStatefulTypes) {
    const std::vector<OiType> stateful = {OiType::Movave, OiType::Delay,  OiType::Max,
                                          OiType::Min,    OiType::Anasum, OiType::F};
    // kOiTypeCount bounds both tables. Every type has a compute function, and only the six
    // stateful types have a reset function.
    for (int t = 0; t < kOiTypeCount; ++t) {
        const bool has =
            std::find(stateful.begin(), stateful.end(), static_cast<OiType>(t)) != stateful.end();
        EXPECT_EQ(kOiReset[t] != nullptr, has) << "type " << t;
        EXPECT_NE(kOiCompute[t], nullptr) << "type " << t;
    }
}

// One reset scenario: samples fed first, the reset with its input and result, then one more sample
// that shows the state was emptied.
struct ResetCase {
    std::string name;
    OiType type;
    std::vector<Slot> k;
    std::vector<double> before;  // X1 of samples before the reset
    double atReset;              // X1 when reset
    double valueAfterReset;
    double next;  // X1 of the sample after the reset
    double nextValue;
};

class OiResetTable : public ::testing::TestWithParam<ResetCase> {};

// The reset's result becomes the value directly. The next Step then shows the earlier samples are
// gone.
TEST_P(OiResetTable, EmptiesTheStateAndSetsTheValue) {
    const ResetCase& c = GetParam();
    const OiSettings oi = MakeOi({"", c.type, c.k, {}, {}, {}});
    OiChannelState state;
    RecordData previous;
    RecordData current;
    for (double x : c.before) {
        Step(oi, state, previous, current, {x});
    }
    current.ai[0] = c.atReset;
    const OiInputs in(0, oi, previous, current);
    EXPECT_DOUBLE_EQ(kOiReset[static_cast<int>(c.type)](in, state), c.valueAfterReset);
    EXPECT_DOUBLE_EQ(*Step(oi, state, previous, current, {c.next}), c.nextValue);
}

// Movave: after 100, 100 a reset at 7 gives 7, and the next 2 gives 2 with no 100 in the average.
// Delay: a reset at 3e11 gives 1e10, the same ceiling as AddLimitedHigh. Anasum: a reset gives 0
// whatever the input, and a sum restarts from there. Max and Min: a reset at 20 is not held, since
// 10 and 30 then pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Functions, OiResetTable,
    ::testing::Values(
        ResetCase{"Movave", OiType::Movave, {{1, 4}}, {100, 100}, 7, 7, 2, 2},
        ResetCase{"Delay", OiType::Delay, {{1, 5}, {2, 1}}, {0, 50}, 3e11, 1e10, 9, 9},
        ResetCase{"Max", OiType::Max, {}, {90}, 20, 20, 10, 10},
        ResetCase{"Min", OiType::Min, {}, {-90}, 20, 20, 30, 30},
        ResetCase{"Anasum", OiType::Anasum, {{1, 60000}}, {40}, 9, 0, 5, 5},
        ResetCase{"F", OiType::F, {{1, 100}, {2, 10}}, {100, 100}, 0, 0, 100, 0.1 / 60}),
    [](const ::testing::TestParamInfo<ResetCase>& p) { return p.param.name; });

}  // namespace
}  // namespace vantrel
