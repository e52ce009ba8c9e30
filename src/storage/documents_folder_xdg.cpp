// The documents folder on freedesktop desktops: XDG_DOCUMENTS_DIR from user-dirs.dirs, read the
// way the desktop's own libraries read it.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "storage/documents_folder.h"

namespace vantrel {
namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHomeVariable = "$HOME";
constexpr std::string_view kUserDirsFile = "/user-dirs.dirs";
constexpr std::string_view kDefaultConfigFolder = "/.config";
constexpr std::string_view kFallbackDocuments = "/Documents";
// user-dirs.dirs is a handful of lines; anything larger is not one.
constexpr std::streamsize kUserDirsMaxBytes = 64 * 1024;

// HOME wins when it is set and non-empty; otherwise the password database entry of the real user
// ID supplies the home folder, and "" comes back when neither is available.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    // sysconf returns -1 when the system sets no limit, so a fixed 16384-byte buffer is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 with found left null when no entry exists, so both are checked
    // before pw_dir is read.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

std::string ConfigFolder(const std::string& home) {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    // With home "/home/a" and no usable XDG_CONFIG_HOME this gives "/home/a/.config".
    return home + std::string(kDefaultConfigFolder);
}

// A file that cannot be opened gives "", which leads DocumentsFolder to its fallback; a file
// longer than kUserDirsMaxBytes is cut at that size rather than refused.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string text(static_cast<size_t>(kUserDirsMaxBytes), '\0');
    in.read(text.data(), kUserDirsMaxBytes);
    // The buffer was sized to the cap, so it is shrunk to the bytes actually read.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
}

// One line: XDG_DOCUMENTS_DIR="$HOME/name" or XDG_DOCUMENTS_DIR="/absolute/name".
std::string ParseLine(std::string_view line, std::string_view home) {
    // Blanks may stand before the key, around "=" and before the opening quote; a line of any
    // other shape gives "", so the caller ignores it.
    SkipBlanks(line);
    if (!line.starts_with(kDocumentsKey)) {
        return {};
    }
    line.remove_prefix(kDocumentsKey.size());
    SkipBlanks(line);
    if (!line.starts_with('=')) {
        return {};
    }
    line.remove_prefix(1);
    SkipBlanks(line);
    if (!line.starts_with('"')) {
        return {};
    }
    line.remove_prefix(1);
    std::string folder;
    // With home "/home/a", "$HOME/Docs" gives "/home/a/Docs", and a bare "$HOME" followed by the
    // closing quote gives "/home/a" once the trailing separator is trimmed.
    if (line.starts_with(kHomeVariable)) {
        line.remove_prefix(kHomeVariable.size());
        if (line.starts_with('/')) {
            line.remove_prefix(1);
        } else if (!line.empty() && !line.starts_with('"')) {
            return {};  // $HOMEWORK is not $HOME
        }
        folder = home;
        // Puts exactly one separator between home and the rest; an empty home yields a path
        // starting at "/".
        if (folder.empty() || folder.back() != '/') {
            folder += '/';
        }
    } else if (!line.starts_with('/')) {
        return {};
    }
    // Copies up to the closing quote, or to the end of the line when that quote is missing. A
    // backslash makes the next character literal, so \" does not end the value; a lone backslash
    // at the very end is kept.
    for (size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        folder += line[i];
    }
    // Trailing separators are dropped so that the result carries no trailing separator, but a lone
    // "/" is kept.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

std::string ParseXdgDocumentsDir(std::string_view userDirs, std::string_view home) {
    std::string folder;
    while (!userDirs.empty()) {
        size_t end = userDirs.find('\n');
        std::string_view line = userDirs.substr(0, end);
        // When no newline remains, the rest is the last line and userDirs empties, which ends the
        // loop.
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        // As when the file is sourced by a shell, the last setting wins.
        if (std::string parsed = ParseLine(line, home); !parsed.empty()) {
            folder = std::move(parsed);
        }
    }
    return folder;
}

// Returns "." when no home folder can be found; otherwise the parsed setting, or home +
// "/Documents" when the file is missing or unreadable or sets no valid line.
std::string DocumentsFolder() {
    std::string home = HomeFolder();
    if (home.empty()) {
        return ".";
    }
    std::string userDirs = ReadSmallFile(ConfigFolder(home) + std::string(kUserDirsFile));
    std::string documents = ParseXdgDocumentsDir(userDirs, home);
    if (!documents.empty()) {
        return documents;
    }
    return home + std::string(kFallbackDocuments);
}

}  // namespace vantrel
