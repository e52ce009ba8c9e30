#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// The browser application of an installed program: the html folder of the installation that
// holds program (share/vantrel/html beside bin/), when its index.html opens; empty otherwise,
// which leaves the choice to the web server.
std::string InstalledHtmlFolder(const std::filesystem::path& program);

// The same for the running program.
std::string InstalledHtmlFolder();

}  // namespace vantrel
