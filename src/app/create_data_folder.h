#pragma once

#include <string>

namespace vantrel {

// Creates the folder given with --data and its missing parents, readable by the owner only
// (the data folder holds the web password). Existing folders are left as they are. False with
// the failing folder and the system's reason in `error`.
bool CreateDataFolder(const std::string& path, std::string& error);

// Fixes the data folder of the run: the default one, or the --data folder after creating it.
// False, with the reason on standard error, when that folder cannot be created.
bool SetUpDataFolder(const std::string& path);

}  // namespace vantrel
