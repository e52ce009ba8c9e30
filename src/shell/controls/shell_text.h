#pragma once

#include <QString>

#include "settings_rules/message_tables.h"
#include "settings_rules/settings_fault.h"

namespace vantrel {

// The text in the current language.
QString Tr(const Text& text);
// The message of a fault, empty when there is none.
QString FaultText(const FaultResult& fault);

}  // namespace vantrel
