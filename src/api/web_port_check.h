#pragma once

#include <cstdint>

#include "settings_rules/settings_fault.h"
#include "storage/user_profile.h"

namespace vantrel {

// The refusal of a new web port the recorder cannot listen on (in use, no permission), in the
// HTTP dialog's words; none when the port is the one in force or can be listened on. Saving such
// a port would leave the recorder without a web server, and the browser without a way back.
FaultResult NewWebPortFault(uint32_t inForce, uint32_t proposed, UiLanguage language);

}  // namespace vantrel
