#pragma once

#include "config/settings_enums.h"
#include "shell/controls/sub_dialog.h"

namespace vantrel {

// The operand page of an OI function, with the function's formula; the caller hosts it in a
// CSubDialogParent, which takes ownership.
CSubDialogChild* CreateOiFunctionPage(OiType type, QWidget* parent);

}  // namespace vantrel
