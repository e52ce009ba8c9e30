#pragma once

#include <QString>

#include "settings_rules/message_tables.h"

namespace vantrel {

// The text in the current language.
QString Tr(const Text& text);

}  // namespace vantrel
