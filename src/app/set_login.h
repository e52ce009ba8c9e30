#pragma once

namespace vantrel {

struct DaemonOptions;

// vantreld --set-login USER: reads the password from input (a line; on a terminal without echo
// and twice), checks both by the HTTP dialog's rules and saves them into config.xml of the data
// folder as the settings page does. A recorder running on that folder takes config.xml in at
// once (CConfigWatch). Run as root on a folder of another user, it acts as that user, so that
// config.xml stays readable by the recorder. Returns the exit code.
int SetLogin(const DaemonOptions& options, int input);

}  // namespace vantrel
