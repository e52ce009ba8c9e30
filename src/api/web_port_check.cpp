/*
 * Turns a proposed web port into a fault on CFG_WEB/PORT by probing it, picking the message from
 * the probe's outcome.
 */
#include "api/web_port_check.h"

#include "settings_rules/message_tables.h"
#include "settings_rules/rule_helpers.h"
#include "web/port_probe.h"

namespace vantrel {

FaultResult NewWebPortFault(uint32_t inForce, uint32_t proposed, UiLanguage language) {
    // An unchanged port is never probed, so it is never refused.
    if (proposed == inForce)
        return std::nullopt;
    switch (ProbePort(proposed)) {
        case PortProbe::Free:
            return std::nullopt;
        case PortProbe::InUse:
            return MakeFault("CFG_WEB/PORT", kHttpPortInUseMessage, language);
        case PortProbe::Denied:
            return MakeFault("CFG_WEB/PORT", kHttpPortDeniedMessage, language);
        case PortProbe::Invalid:
            return MakeFault("CFG_WEB/PORT", kHttpPortMessage, language);
        case PortProbe::Failed:
            break;
    }
    // Reached by Failed, and by any outcome the switch does not name; both get the general
    // "unusable" message.
    return MakeFault("CFG_WEB/PORT", kHttpPortUnusableMessage, language);
}

}  // namespace vantrel
