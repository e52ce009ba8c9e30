/*
 * Checks one channel's proposed settings and returns the first fault found, with its entry path
 * and a message in the chosen language, or no fault. AI channels check their scaling values
 * against the value limit, then the alarm zone fields, then the AI rules. DI channels check only
 * the ON and OFF alarm delays against the schema's upper bound. OI channels check zone fields,
 * then the OI rules.
 */
#include "config/config_schema.h"
#include "settings_rules/channel_rules.h"
#include "settings_rules/message_tables.h"
#include "settings_rules/rule_helpers.h"
#include "settings_rules/settings_checks.h"
#include "settings_rules/zone_rules.h"

namespace vantrel {

// The pages check their number fields first, then their texts (which always fit a record's
// fields), then their own rules.

FaultResult AiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language) {
    const AiSettings& ai = proposed.CFG_AI[channel];
    const AlarmSettings& alarm = proposed.ALARM.AI[channel];
    const std::string path = EntryPath("CFG_AI", "AI", channel);
    const auto messages = AiMessages();
    // The table order ZERO, SPAN, GAIN decides which fault is reported when several values are out
    // of range.
    const struct {
        double value;
        const char* field;
        int message;
    } scaling[] = {{ai.ZERO, "/SCALE/ZERO", ai_msg::Zero},
                   {ai.SPAN, "/SCALE/SPAN", ai_msg::Span},
                   {ai.GAIN, "/SCALE/GAIN", ai_msg::Gain}};
    for (const auto& field : scaling) {
        if (!InValueLimit(field.value))
            return MakeFault(path + field.field, messages[field.message], language);
    }
    // The check returns on the first fault, so the AI rules run only on values that passed the
    // field checks.
    if (FaultResult fault = ZoneFieldFault(alarm, path, language))
        return fault;
    return AiRulesFault(ai, alarm, channel, language);
}

FaultResult DiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language) {
    const std::string path = EntryPath("CFG_DI", "DI", channel) + "/ALARM";
    // ON first, as the page shows it; stored at index 1.
    for (const int state : {1, 0}) {
        // Only the upper bound is checked. A delay above the schema limit reports the ON or OFF
        // delay message matching the state index.
        if (proposed.ALARM.DI[channel][state].DELAY > schema::kDelay.upper) {
            return MakeFault(EntryPath(path, "ZONE", state) + "/DELAY",
                             DiMessages()[state == 1 ? di_msg::OnDelay : di_msg::OffDelay],
                             language);
        }
    }
    // No fault in either state.
    return std::nullopt;
}

FaultResult OiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language) {
    const AlarmSettings& alarm = proposed.ALARM.OI[channel];
    if (FaultResult fault = ZoneFieldFault(alarm, EntryPath("CFG_OI", "OI", channel), language))
        return fault;
    return OiRulesFault(proposed.CFG_OI[channel], alarm, channel, language);
}

}  // namespace vantrel
