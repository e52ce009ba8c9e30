#pragma once

#include <cstring>

#include "config/recorder_settings.h"

namespace vantrel {

// Whole-record copies are byte copies, so that records that were never edited compare equal
// byte by byte (padding included).
inline void CopySettings(RecorderSettings& target, const RecorderSettings& source) {
    std::memcpy(&target, &source, sizeof(RecorderSettings));
}

inline bool SameSettings(const RecorderSettings& a, const RecorderSettings& b) {
    return std::memcmp(&a, &b, sizeof(RecorderSettings)) == 0;
}

}  // namespace vantrel
