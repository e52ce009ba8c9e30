/*
 * Implements the OI channel functions. Each compute function reads its operands through OiInputs,
 * may update its own part of OiChannelState, and returns a limited value, or nothing so that the
 * channel keeps its previous value. Each reset function empties that same part and gives the
 * channel's value after the reset. The two tables list these functions by OiType index, so a
 * stateful type's compute and reset entries work on one state member. Hold<true> and Hold<false>
 * share state.hold and ResetHold.
 */
#include "record/oi_functions.h"

#include <algorithm>
#include <cmath>

#include "sample/sample_entry.h"

namespace vantrel {

double LimitOi(double value) {
    if (value > kOiLimit) {
        return kOiLimit;
    }
    if (value < -kOiLimit) {
        return -kOiLimit;
    }
    return value;
}

double OiInputs::Resolve(const OiOperand& operand) const {
    const auto n = static_cast<int>(operand.CH_NO);
    switch (operand.CH_TYPE) {
        case OperandSource::Const:
            return operand.CONST;
        case OperandSource::Ai:
            // An Ai or Di channel number outside the input count reads as 0 rather than indexing
            // past the array.
            return n < kAiCount ? current_.ai[n] : 0.0;
        case OperandSource::Di:
            return n < kDiCount ? static_cast<double>(current_.di[n]) : 0.0;
        case OperandSource::Oi:
            if (n >= kOiCount) {
                return 0.0;
            }
            // Lower OI channels have already been computed for this sample. For example, channel 3
            // reading OI 2 gets this sample's value, while reading OI 3 or OI 5 gets the last
            // sample's.
            return n < channel_ ? current_.oi[n] : previous_.oi[n];
    }
    // Reached only for a CH_TYPE outside the four listed sources.
    return 0.0;
}

namespace {

using Result = std::optional<double>;

// Divides the accumulated input of Anasum, per time unit: minutes, hours, days.
constexpr std::array<double, 3> kAnasumUnit = {6000.0, 360000.0, 8640000.0};
// One sample is 0.1 s; F counts minutes.
constexpr double kFMinutesPerSample = 0.1 / 60.0;

// Integer part of a Const operand, limited to lo..hi before conversion; fallback for any other
// source or a value that is not a number.
int32_t ConstIndex(const OiOperand& operand, int32_t fallback, int32_t lo, int32_t hi) {
    // NaN is caught here because it would pass through clamp unchanged and could not be converted
    // to an integer.
    if (operand.CH_TYPE != OperandSource::Const || std::isnan(operand.CONST)) {
        return fallback;
    }
    // Example with lo 1 and hi 64: CONST 70.9 truncates to 70 and clamps to 64, while -3.5
    // truncates to -3 and clamps to 1.
    return static_cast<int32_t>(
        std::clamp(std::trunc(operand.CONST), static_cast<double>(lo), static_cast<double>(hi)));
}

int32_t MovaveLength(const OiInputs& in) {
    // N comes from the K1 slot only when it is a Const; any other source gives the full window of
    // 64.
    return ConstIndex(in.KSlot(1), kMovaveWindow, 1, kMovaveWindow);
}

Result None(const OiInputs&, OiChannelState&) {
    return 0.0;
}

Result Add(const OiInputs& in, OiChannelState&) {
    return LimitOi(in.K(1) * in.X(1) + in.K(2) * in.X(2) + in.K(3) * in.X(3) + in.A(0));
}

Result Mul(const OiInputs& in, OiChannelState&) {
    return LimitOi((in.K(1) * in.X(1) + in.A(1)) * (in.K(2) * in.X(2) + in.A(2)) + in.A(0));
}

Result Div(const OiInputs& in, OiChannelState&) {
    const double divisor = in.K(2) * in.X(2) + in.A(2);
    if (divisor == 0.0) {
        return std::nullopt;
    }
    return LimitOi((in.K(1) * in.X(1) + in.A(1)) / divisor + in.A(0));
}

Result Sqrt(const OiInputs& in, OiChannelState&) {
    const double x = in.X(1);
    if (x < 0.0) {
        return std::nullopt;
    }
    return LimitOi(10.0 * in.K(1) * std::sqrt(x));
}

Result Movave(const OiInputs& in, OiChannelState& state) {
    auto& s = state.movave;
    const int32_t n = MovaveLength(in);
    // A changed N discards the window and the sum and starts filling again.
    if (n != s.length) {
        s = {};
        s.length = n;
    }
    const double x = in.X(1);
    // Until the window is full, the average is taken over the samples seen so far. For example,
    // with N 4 the third sample leaves position 3, so the divisor is 3.
    double divisor = n;
    if (!s.full) {
        s.window[s.position] = x;
        s.sum = LimitOi(s.sum + x);
        ++s.position;
        if (s.position >= n) {
            s.position = 0;
            s.full = true;
        } else {
            divisor = s.position;
        }
    } else {
        // Once full, the value at position is the oldest: it leaves the sum and is overwritten by
        // the new one.
        s.sum -= s.window[s.position];
        s.window[s.position] = x;
        s.sum = LimitOi(s.sum + x);
        s.position = (s.position + 1) % n;
    }
    return LimitOi(s.sum / divisor);
}

Result Delay(const OiInputs& in, OiChannelState& state) {
    auto& s = state.delay;
    const double x = in.X(1);
    if (!s.started) {
        s.y = x;
        s.started = true;
    } else {
        // A first-order lag: each sample moves y by 1/(10·K1+1) of the gap to x. K1 0.4 moves it
        // by a fifth, and a K1 of zero or below makes y follow x at once.
        s.y += (x - s.y) / (10.0 * std::max(in.K(1), 0.0) + 1.0);
    }
    return LimitOi(in.K(2) * s.y);
}

Result Exp(const OiInputs& in, OiChannelState&) {
    return LimitOi(std::exp(in.X(1)));
}

Result Log(const OiInputs& in, OiChannelState&) {
    const double x = in.X(1);
    if (x < 0.0) {
        return std::nullopt;
    }
    return LimitOi(std::log10(x));
}

Result Ln(const OiInputs& in, OiChannelState&) {
    const double x = in.X(1);
    if (x < 0.0) {
        return std::nullopt;
    }
    return LimitOi(std::log(x));
}

template <bool kMax>
Result Hold(const OiInputs& in, OiChannelState& state) {
    auto& s = state.hold;
    const double x = in.X(1);
    // The first sample after a reset seeds the held value.
    if (!s.started) {
        s.held = x;
        s.started = true;
    } else if (kMax ? x > s.held : x < s.held) {
        s.held = x;
    }
    return LimitOi(s.held);
}

Result Anasum(const OiInputs& in, OiChannelState& state) {
    auto& s = state.anasum;
    // The unit comes from K2 only as a Const. A non-Const K2 and the clamped ends -1 and 3 all
    // fall back to minutes.
    const int32_t unit = ConstIndex(in.KSlot(2), 0, -1, 3);
    const double c = unit >= 0 && unit <= 2 ? kAnasumUnit[unit] : kAnasumUnit[0];
    double x = std::max(in.X(1), 0.0);
    // Negative input is taken as 0, and input at or below the cutoff K3 adds nothing.
    if (in.K(3) >= x) {
        x = 0.0;
    }
    s.sum += x;
    // Example: K1 1 in minutes (c 6000) with sum 60000 gives 60000/60000 = 1, plus base.
    const double v = s.sum * in.K(1) / (c * 10.0) + s.base;
    if (v > kOiLimit) {
        // Roll over like a counter: keep the excess as the new base.
        const double rolled = v - kOiLimit;
        s.sum = 0.0;
        s.base = rolled;
        return rolled;
    }
    return std::max(v, -kOiLimit);
}

Result Pow(const OiInputs& in, OiChannelState&) {
    return LimitOi(std::pow(in.X(1), in.K(1)));
}

Result F(const OiInputs& in, OiChannelState& state) {
    const double z = in.K(2);
    // Written as a negation so that a NaN K2 is also refused.
    if (!(z > 0.0)) {
        return std::nullopt;
    }
    // Each sample adds 10^((X1−K1)/K2) times one sample's length in minutes. X1 equal to K1 adds
    // 1/600.
    state.f = LimitOi(state.f + std::pow(10.0, (in.X(1) - in.K(1)) / z) * kFMinutesPerSample);
    return state.f;
}

Result Alog(const OiInputs& in, OiChannelState&) {
    return LimitOi(std::pow(10.0, in.X(1)));
}

Result Sca(const OiInputs& in, OiChannelState&) {
    const double k1 = in.K(1);
    const double k2 = in.K(2);
    if (k1 == k2) {
        return std::nullopt;
    }
    // Maps K1..K2 linearly onto K3..K4: X1 = K1 gives K3 and X1 = K2 gives K4. Equal K1 and K2 are
    // refused above, since they would divide by zero.
    return LimitOi(in.K(3) + (in.K(4) - in.K(3)) * (in.X(1) - k1) / (k2 - k1));
}

Result Time(const OiInputs& in, OiChannelState&) {
    const SampleEntry* sample = in.Current().sample;
    if (sample == nullptr) {
        return std::nullopt;
    }
    const TickRecord& tick = sample->tick;
    // The truncated K1 picks 0 month, 1 day, 2 hour, 3 minute, 4 second, 5 weekday; any other
    // value gives 0.
    const double k = std::trunc(in.K(1));
    const std::array<uint16_t, 6> fields = {tick.month,  tick.day,    tick.hour,
                                            tick.minute, tick.second, tick.weekday};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (k == static_cast<double>(i)) {
            return static_cast<double>(fields[i]);
        }
    }
    return 0.0;
}

double ResetMovave(const OiInputs& in, OiChannelState& state) {
    state.movave = {};
    // Keeping the current N stops the next Movave call from clearing the state again.
    state.movave.length = MovaveLength(in);
    return LimitOi(in.X(1));
}

double ResetDelay(const OiInputs& in, OiChannelState& state) {
    state.delay = {};
    return LimitOi(in.X(1));
}

double ResetHold(const OiInputs& in, OiChannelState& state) {
    state.hold = {};
    return LimitOi(in.X(1));
}

// Anasum and F restart from 0, while the other resets give the current input X1.
double ResetAnasum(const OiInputs&, OiChannelState& state) {
    state.anasum = {};
    return 0.0;
}

double ResetF(const OiInputs&, OiChannelState& state) {
    state.f = 0.0;
    return 0.0;
}

}  // namespace

// Position i holds the function for OiType index i, from None to Time.
const std::array<OiComputeFn, kOiTypeCount> kOiCompute = {
    None, Add,        Mul,         Div,    Sqrt, Movave, Delay, Exp, Log,
    Ln,   Hold<true>, Hold<false>, Anasum, Pow,  F,      Alog,  Sca, Time,
};

// Non-null entries stand exactly where the stateful compute functions stand: Movave, Delay, both
// Holds, Anasum and F.
const std::array<OiResetFn, kOiTypeCount> kOiReset = {
    nullptr, nullptr,   nullptr,   nullptr,     nullptr, ResetMovave, ResetDelay, nullptr, nullptr,
    nullptr, ResetHold, ResetHold, ResetAnasum, nullptr, ResetF,      nullptr,    nullptr, nullptr,
};

}  // namespace vantrel
