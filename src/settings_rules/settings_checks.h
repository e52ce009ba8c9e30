#pragma once

#include <string_view>

#include "config/recorder_settings.h"
#include "settings_rules/settings_fault.h"
#include "storage/user_profile.h"

namespace vantrel {

// The checks the settings dialogs apply when a page is left or confirmed, over a proposed
// record: the field checks in the dialog's order, then its cross-field rules. Each returns the
// first fault, or nothing when the dialog would accept the page. Fields that a dialog disables
// (LAN rows beyond the unit count, zones beyond the partitions, ranges switched off) are not
// checked, as the dialog does not check them.

// Every page, in the order of the settings dialog tree: connection, channels (AI, DI, OI, DO with
// their alarm zones), trend (basic, pens), report (channels), HTTP.
FaultResult FirstSettingsFault(const RecorderSettings& proposed, UiLanguage language);

// Connection dialog: the LAN rows in use, each address, port and time-out.
FaultResult ConnectionFault(const RecorderSettings& proposed, UiLanguage language);

// Channel dialog pages, one channel each (0-based).
FaultResult AiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language);
FaultResult DiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language);
FaultResult OiChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language);

// Trend dialog: the "Basic" tab and one pen of the "PEN" tab.
FaultResult TrendBasicFault(const RecorderSettings& proposed, UiLanguage language);
FaultResult TrendPenFault(const RecorderSettings& proposed, int pen, UiLanguage language);

// Report dialog: one channel of the "CH" tab.
FaultResult ReportChannelFault(const RecorderSettings& proposed, int channel, UiLanguage language);

// HTTP dialog: the port, then LOGIN and PASSWORD (digits, letters and "_").
FaultResult HttpFault(const RecorderSettings& proposed, UiLanguage language);
// Its login and password part, for a login given as text (vantreld --set-login).
FaultResult HttpLoginFault(std::string_view login, std::string_view password, UiLanguage language);

}  // namespace vantrel
