#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "config/recorder_settings.h"
#include "record/record_data.h"

namespace vantrel {

// Every OI value is limited to this magnitude (a value that is not a number passes as it is).
inline constexpr double kOiLimit = 1e10;
// Window of the moving average; N is limited to 1..kMovaveWindow.
inline constexpr int32_t kMovaveWindow = 64;

double LimitOi(double value);

// Per-channel state of the stateful functions. Max and Min share one held value so that a
// channel switched between them keeps it.
struct OiChannelState {
    struct Movave {
        bool full = false;
        std::array<double, kMovaveWindow> window{};
        int32_t position = 0;
        int32_t length = 0;  // N the window was filled with; 0 = not yet used
        double sum = 0.0;
    } movave;
    struct Delay {
        bool started = false;
        double y = 0.0;
    } delay;
    struct Hold {
        bool started = false;
        double held = 0.0;
    } hold;
    struct Anasum {
        double sum = 0.0;   // S
        double base = 0.0;  // B, carried over a roll-over
    } anasum;
    double f = 0.0;
};

// The operands of OI channel `channel` as seen in one sample: an Oi operand of a lower channel
// reads the current record, of the same or a higher channel the previous record.
class OiInputs {
  public:
    OiInputs(int channel, const OiSettings& oi, const RecordData& previous,
             const RecordData& current)
        : channel_(channel), oi_(oi), previous_(previous), current_(current) {}

    double X(int slot) const { return Resolve(oi_.PARAM_X[slot]); }
    double K(int slot) const { return Resolve(oi_.PARAM_K[slot]); }
    double A(int slot) const { return Resolve(oi_.PARAM_A[slot]); }
    const OiOperand& KSlot(int slot) const { return oi_.PARAM_K[slot]; }
    const RecordData& Current() const { return current_; }

  private:
    double Resolve(const OiOperand& operand) const;

    int channel_;
    const OiSettings& oi_;
    const RecordData& previous_;
    const RecordData& current_;
};

// A function's result for the sample, or nothing when the channel keeps its previous value.
using OiComputeFn = std::optional<double> (*)(const OiInputs& in, OiChannelState& state);
// Empties the function's part of the state and gives the channel's value after the reset.
using OiResetFn = double (*)(const OiInputs& in, OiChannelState& state);

inline constexpr int kOiTypeCount = static_cast<int>(OiType::Time) + 1;

// Both tables are indexed by the OiType index; the reset table is empty for the stateless
// types.
extern const std::array<OiComputeFn, kOiTypeCount> kOiCompute;
extern const std::array<OiResetFn, kOiTypeCount> kOiReset;

}  // namespace vantrel
