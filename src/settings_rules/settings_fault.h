#pragma once

#include <optional>
#include <string>

namespace vantrel {

// The first value a settings dialog refuses.
struct SettingsFault {
    // The refused field as its config.xml element path below the root, channel elements with
    // their index: "CFG_AI/AI0/ALARM/ZONE1/LEVEL/U", "CFG_LAN/TARGET2/PORT". Device fields, which
    // config.xml does not hold, are named by their dialog's form ("ADJUSTMENT/OFFSET").
    std::string field;
    // The dialog's own message, in the chosen language.
    std::string message;
};

using FaultResult = std::optional<SettingsFault>;

}  // namespace vantrel
