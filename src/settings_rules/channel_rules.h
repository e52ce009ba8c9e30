#pragma once

#include "config/recorder_settings.h"
#include "settings_rules/settings_fault.h"
#include "storage/user_profile.h"

namespace vantrel {

// The cross-field rules of the channel and pen pages, over the values a page holds. `channel` is
// the 0-based channel (or pen) the values belong to; it names the fault's field.

// AI page: scale 0% equal to 100%, the zone order, then with the range limit on the "Pre" and
// "Post" rules (a limit outside plus or minus 1e10, or not a number, breaks its rule).
FaultResult AiRulesFault(const AiSettings& ai, const AlarmSettings& alarm, int channel,
                         UiLanguage language);
// The page of an OI channel's function: each field the function reads, then the operands that
// must differ.
FaultResult OiFunctionFault(const OiSettings& oi, int channel, UiLanguage language);
// OI page: the function's page, then the zone order.
FaultResult OiRulesFault(const OiSettings& oi, const AlarmSettings& alarm, int channel,
                         UiLanguage language);
// "PEN" tab: the lower limit must lie below the upper limit.
FaultResult PenRulesFault(const PenSettings& pen, int index, UiLanguage language);

// The range limit rules as a page recolours its fields while they are typed; an operand that is
// not a number (a field not yet readable) leaves every comparison it takes part in holding.
bool PreRangeHolds(double preUpper, double preLower);
bool PostRangeHolds(double postUpper, double postLower, double preUpper, double preLower);

}  // namespace vantrel
