#include "storage/user_profile.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "storage/trim.h"

namespace vantrel {
namespace {

// Profiles are a few lines; anything larger is not one of ours.
constexpr std::streamsize kMaxProfileBytes = 1 << 20;

std::atomic<int32_t> userLanguage{static_cast<int32_t>(UiLanguage::Japanese)};

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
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
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inSection = line.size() >= 2 && line.back() == ']' &&
                        Trim(line.substr(1, line.size() - 2)) == section;
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string_view::npos && Trim(line.substr(0, equals)) == key) {
            return std::string(Unquote(Trim(line.substr(equals + 1))));
        }
    }
    return std::string(fallback);
}

std::string ReadProfileLanguage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) {
        return std::string(kUserDefaultLanguage);
    }
    std::string text(static_cast<size_t>(kMaxProfileBytes), '\0');
    file.read(text.data(), kMaxProfileBytes);
    text.resize(static_cast<size_t>(file.gcount()));
    return IniValue(text, kProfileSection, kUserLanguageKey, kUserDefaultLanguage);
}

void SetUserLanguage(UiLanguage language) {
    userLanguage.store(static_cast<int32_t>(language), std::memory_order_relaxed);
}

UiLanguage UserLanguage() {
    return static_cast<UiLanguage>(userLanguage.load(std::memory_order_relaxed));
}

}  // namespace vantrel
