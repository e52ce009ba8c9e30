/*
 * Checks the trend "Basic" tab, one trend pen and one report channel of a proposed record. Each
 * check returns the first refused field as its config.xml path, with the dialog's message in the
 * chosen language. Fields are tested in page order and the first failure ends the check, so the
 * order of the tests decides which fault is reported.
 */
#include "config/config_schema.h"
#include "settings_rules/channel_rules.h"
#include "settings_rules/message_tables.h"
#include "settings_rules/rule_helpers.h"
#include "settings_rules/settings_checks.h"

namespace vantrel {

FaultResult TrendBasicFault(const RecorderSettings& proposed, UiLanguage language) {
    const RecSettings& rec = proposed.CFG_REC;
    const auto messages = TrendBasicMessages();
    // The samples field is disabled while files are divided by time.
    if (rec.MODE == DivisionMode::Samples && !InRange(rec.SAMPLES, schema::kSamples))
        return MakeFault("CFG_REC/NORMAL/SAMPLES", messages[trend_msg::Samples], language);
    // The pre- and post-trigger counts are checked in every division mode.
    if (!InRange(rec.PRE, schema::kPreTrigger))
        return MakeFault("CFG_REC/TRIG/PRE", messages[trend_msg::Pre], language);
    if (!InRange(rec.PST, schema::kPostTrigger))
        return MakeFault("CFG_REC/TRIG/PST", messages[trend_msg::Post], language);
    return std::nullopt;
}

FaultResult TrendPenFault(const RecorderSettings& proposed, int pen, UiLanguage language) {
    const PenSettings& settings = proposed.CFG_PEN[pen];
    // Pen 2, for example, gives "CFG_PEN/PEN2", so its upper bound is reported as
    // "CFG_PEN/PEN2/RANGE/UPPER".
    const std::string path = EntryPath("CFG_PEN", "PEN", pen);
    const auto messages = TrendPenMessages();
    if (!InValueLimit(settings.UPPER))
        return MakeFault(path + "/RANGE/UPPER", messages[pen_msg::Upper], language);
    if (!InValueLimit(settings.LOWER))
        return MakeFault(path + "/RANGE/LOWER", messages[pen_msg::Lower], language);
    // Reached only once both bounds are numbers within the value limit.
    return PenRulesFault(settings, pen, language);
}

FaultResult ReportChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language) {
    const ReportChannelSettings& ch = proposed.CFG_REP.CH[channel];
    const std::string path = EntryPath("CFG_REP", "CH", channel);
    const auto messages = ReportChannelMessages();
    // The data range is checked only while it is on, the fixed value only while it is shown.
    if (ch.BAND_MODE == OnOff::Enable) {
        if (!InValueLimit(ch.UPPER))
            return MakeFault(path + "/BAND/UPPER", messages[rep_msg::Upper], language);
        if (!InValueLimit(ch.LOWER))
            return MakeFault(path + "/BAND/LOWER", messages[rep_msg::Lower], language);
    }
    // FIXVALUE is checked only in the FixValue error mode; every other mode skips it.
    if (ch.ERROR_MODE == ErrorMode::FixValue && !InValueLimit(ch.FIXVALUE))
        return MakeFault(path + "/ERROR/FIXVALUE", messages[rep_msg::FixValue], language);
    return std::nullopt;
}

}  // namespace vantrel
