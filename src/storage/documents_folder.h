#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// The user's documents folder as the desktop reports it, without a trailing separator.
std::string DocumentsFolder();

// The documents folder named by the XDG_DOCUMENTS_DIR line of a user-dirs.dirs text, with $HOME
// replaced by home; "" when the text sets none in a form the desktop accepts.
std::string ParseXdgDocumentsDir(std::string_view userDirs, std::string_view home);

}  // namespace vantrel
