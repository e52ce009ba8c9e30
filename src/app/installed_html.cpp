/*
 * Finds the installed browser application by going from the program's own path to its html folder,
 * and checks that index.html opens there.
 */
#include "app/installed_html.h"

#include <fstream>
#include <system_error>

namespace vantrel {

std::string InstalledHtmlFolder(const std::filesystem::path& program) {
    // VANTREL_HTML_FROM_BINDIR is the html folder relative to the installation's bin folder.
    const std::filesystem::path folder =
        (program.parent_path() / VANTREL_HTML_FROM_BINDIR).lexically_normal();
    // Opened rather than only tested for existence, so an unreadable index.html also gives empty.
    if (!std::ifstream(folder / "index.html").is_open())
        return {};
    return folder.string();
}

std::string InstalledHtmlFolder() {
    std::error_code error;
    // The running program's path comes from /proc; when it cannot be read, the result is empty.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : InstalledHtmlFolder(program);
}

}  // namespace vantrel
