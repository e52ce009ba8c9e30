/*
 * Holds the connection and HTTP checks and FirstSettingsFault, which runs every page check of a
 * proposed record in dialog order and stops at the first fault. Per-entry checks, such as the one
 * for an AI channel, run on indexes 0 to count − 1 through a shared loop.
 */
#include "settings_rules/settings_checks.h"

#include "config/settings_text.h"
#include "settings_rules/device_checks.h"
#include "settings_rules/field_rules.h"
#include "settings_rules/message_tables.h"
#include "settings_rules/rule_helpers.h"

namespace vantrel {

namespace {

// Positions in kLanColumnLabels; the column labels also serve as the fault messages.
enum LanColumn { Address, Port, Timeout };

// The LAN rows the connection dialog enables: a stored count it does not offer shows as one unit.
int LanRowsInUse(const RecorderSettings& settings) {
    // Other connection types use no LAN rows, so none is checked.
    if (settings.CFG_TYPE.COMM != CommType::Lan)
        return 0;
    return schema::IsLanConnectionCount(settings.CFG_LAN.COUNT) ? settings.CFG_LAN.COUNT : 1;
}

}  // namespace

FaultResult ConnectionFault(const RecorderSettings& proposed, UiLanguage language) {
    const auto& columns = kLanColumnLabels;
    // The row count is reread on each pass; with LAN and COUNT 3, rows 0 to 2 are checked, each
    // row's address before its port and its port before its time-out.
    for (int i = 0; i < LanRowsInUse(proposed); ++i) {
        const TargetSettings& target = proposed.CFG_LAN.TARGET[i];
        const std::string path = EntryPath("CFG_LAN", "TARGET", i);
        if (!IsIpv4Text(TextOf(target.IPADR)))
            return MakeFault(path + "/IPADR", columns[Address], language);
        if (!InRange(target.PORT, schema::kTcpPort))
            return MakeFault(path + "/PORT", columns[Port], language);
        if (!InRange(target.TIMEOUT, schema::kTimeout))
            return MakeFault(path + "/TIMEOUT", columns[Timeout], language);
    }
    return std::nullopt;
}

FaultResult HttpFault(const RecorderSettings& proposed, UiLanguage language) {
    const WebSettings& web = proposed.CFG_WEB;
    // The port range comes from field_rules::kWebPort; a bad port is reported before the login or
    // password is looked at.
    if (!InRange(web.PORT, field_rules::kWebPort.range))
        return MakeFault("CFG_WEB/PORT", kHttpPortMessage, language);
    return HttpLoginFault(TextOf(web.LOGIN), TextOf(web.PASSWORD), language);
}

FaultResult HttpLoginFault(std::string_view login, std::string_view password, UiLanguage language) {
    // The login is tested first, so when both texts are bad only the login fault is returned.
    if (!TextFits(login, field_rules::kWebLoginText))
        return MakeFault("CFG_WEB/LOGIN", kHttpLoginMessage, language);
    if (!TextFits(password, field_rules::kWebText))
        return MakeFault("CFG_WEB/PASSWORD", kHttpPasswordMessage, language);
    return std::nullopt;
}

FaultResult FirstSettingsFault(const RecorderSettings& proposed, UiLanguage language) {
    using EntryCheck = FaultResult (*)(const RecorderSettings&, int, UiLanguage);
    // Runs the check on entries 0 to count − 1 and returns the first fault, or nothing when all of
    // them pass.
    const auto firstEntry = [&](int count, EntryCheck check) -> FaultResult {
        for (int n = 0; n < count; ++n) {
            if (FaultResult fault = check(proposed, n, language))
                return fault;
        }
        return std::nullopt;
    };
    // The channel dialog's tabs in order, each channel from the first; DO pages hold nothing a
    // record can get wrong.
    FaultResult fault = ConnectionFault(proposed, language);
    // Each later step runs only while no fault has been found.
    if (!fault)
        fault = firstEntry(kAiCount, AiChannelFault);
    if (!fault)
        fault = firstEntry(kDiCount, DiChannelFault);
    if (!fault)
        fault = firstEntry(kOiCount, OiChannelFault);
    if (!fault)
        fault = TrendBasicFault(proposed, language);
    if (!fault)
        fault = firstEntry(kPenCount, TrendPenFault);
    if (!fault)
        fault = firstEntry(kReportChannelCount, ReportChannelFault);
    if (!fault)
        fault = HttpFault(proposed, language);
    return fault;
}

}  // namespace vantrel
