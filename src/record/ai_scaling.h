#pragma once

namespace vantrel {

// AI input positions are hundredths of a percent of the input span.
inline constexpr double kPercentScale = 10000.0;

// The engineering value of an AI input position between the channel's scale ZERO and SPAN. The
// record thread scales samples with it, and readers of stored positions scale them back the
// same way.
inline double AiEngineeringValue(double zero, double span, double percent) {
    return zero + (span - zero) * percent / kPercentScale;
}

}  // namespace vantrel
