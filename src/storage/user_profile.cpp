#include "storage/user_profile.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "storage/log.h"
#include "storage/storage_file.h"
#include "storage/thread_annotations.h"
#include "storage/trim.h"
#include "storage/whole_file.h"

namespace vantrel {
namespace {

// Profiles are a few lines; anything larger is not one of ours.
constexpr int64_t kMaxProfileBytes = 1 << 20;

std::atomic<int32_t> userLanguage{static_cast<int32_t>(UiLanguage::Japanese)};

// The web server's connection threads and the user-interface thread may store the language at
// the same time; each read-modify-write of the profile must see the previous one's result.
Mutex profileWriteLock;

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// One line of an INI text: its bytes from start up to contentEnd (without the line break), the
// next line's start, and its content without surrounding blanks.
struct IniLine {
    size_t start;
    size_t contentEnd;
    size_t next;
    std::string_view trimmed;
};

// Calls visit for each line until it returns false.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
        const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!visit(
                IniLine{start, contentEnd, next, Trim(text.substr(start, contentEnd - start))})) {
            return;
        }
        start = next;
    }
}

bool IsSectionLine(std::string_view line) {
    return !line.empty() && line.front() == '[';
}

bool OpensSection(std::string_view line, std::string_view section) {
    return line.size() >= 2 && line.back() == ']' &&
           Trim(line.substr(1, line.size() - 2)) == section;
}

bool IsEntryLine(std::string_view line) {
    return !line.empty() && line.front() != ';' && line.front() != '#' && !IsSectionLine(line);
}

// The position of "=" when the entry line sets key, else npos.
size_t SetsKey(std::string_view line, std::string_view key) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != key) {
        return std::string_view::npos;
    }
    return equals;
}

// The whole profile text, empty when there is no file; false when a file is there but cannot be
// read whole, since writing over it would lose what it holds.
bool ReadProfileText(const std::string& path, std::string& text) {
    return ReadFileText(path, kMaxProfileBytes, text, true).status != FileStatus::Unreadable;
}

bool WriteProfileText(const std::string& path, std::string_view text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CStorage file;
    return file.Open(path, CStorage::kWrite, true) &&
           file.Write(text.data(), static_cast<int64_t>(text.size())) ==
               static_cast<int64_t>(text.size()) &&
           file.Close();
}

}  // namespace

UiLanguage LanguageFromCode(std::string_view code) {
    return code == "en" ? UiLanguage::English : UiLanguage::Japanese;
}

std::string_view to_string(UiLanguage language) {
    return language == UiLanguage::English ? "en" : "ja";
}

std::string ProfilePath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (configHome != nullptr && configHome[0] == '/') {
        base = configHome;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/QUILLON/VANTREL.conf";
}

std::string IniValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view fallback) {
    bool inSection = false;
    std::string value(fallback);
    ForEachLine(text, [&](const IniLine& line) {
        if (IsSectionLine(line.trimmed)) {
            inSection = OpensSection(line.trimmed, section);
            return true;
        }
        if (!inSection || !IsEntryLine(line.trimmed)) {
            return true;
        }
        const size_t equals = SetsKey(line.trimmed, key);
        if (equals == std::string_view::npos) {
            return true;
        }
        value = Unquote(Trim(line.trimmed.substr(equals + 1)));
        return false;
    });
    return value;
}

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    const std::string entry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    int32_t sectionsOpened = 0;
    // Where a new entry goes: after the first matching section's last entry (or its header).
    size_t insertAt = std::string_view::npos;
    std::string result;
    ForEachLine(text, [&](const IniLine& line) {
        if (IsSectionLine(line.trimmed)) {
            inSection = OpensSection(line.trimmed, section);
            sectionsOpened += inSection ? 1 : 0;
            if (inSection && sectionsOpened == 1) {
                insertAt = line.next;
            }
            return true;
        }
        if (!inSection || !IsEntryLine(line.trimmed)) {
            return true;
        }
        if (SetsKey(line.trimmed, key) != std::string_view::npos) {
            // The line break is kept as the file has it.
            const size_t breakAt =
                text.substr(line.start, line.contentEnd - line.start).ends_with('\r')
                    ? line.contentEnd - 1
                    : line.contentEnd;
            result.append(text.substr(0, line.start)).append(entry).append(text.substr(breakAt));
            return false;
        }
        if (sectionsOpened == 1) {
            insertAt = line.next;
        }
        return true;
    });
    if (!result.empty()) {
        return result;
    }
    const std::string_view before =
        insertAt == std::string_view::npos ? text : text.substr(0, insertAt);
    result.append(before);
    if (!before.empty() && before.back() != '\n') {
        result += '\n';
    }
    if (insertAt == std::string_view::npos) {
        if (!before.empty()) {
            result += '\n';
        }
        result.append("[").append(section).append("]\n");
    }
    result.append(entry).append("\n");
    if (insertAt != std::string_view::npos) {
        result.append(text.substr(insertAt));
    }
    return result;
}

std::string ReadProfileLanguage(const std::string& path) {
    std::string text;
    if (path.empty() || !ReadProfileText(path, text)) {
        return std::string(kUserDefaultLanguage);
    }
    return IniValue(text, kProfileSection, kUserLanguageKey, kUserDefaultLanguage);
}

void SetUserLanguage(UiLanguage language) {
    userLanguage.store(static_cast<int32_t>(language), std::memory_order_relaxed);
}

UiLanguage UserLanguage() {
    return static_cast<UiLanguage>(userLanguage.load(std::memory_order_relaxed));
}

bool StoreUserLanguage(UiLanguage language) {
    SetUserLanguage(language);
    const std::string path = ProfilePath();
    MutexLock guard(profileWriteLock);
    std::string text;
    if (path.empty() || !ReadProfileText(path, text) ||
        !WriteProfileText(
            path, WithIniValue(text, kProfileSection, kUserLanguageKey, to_string(language)))) {
        LogFileError(path);
        return false;
    }
    return true;
}

}  // namespace vantrel
