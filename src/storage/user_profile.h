#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// The per-user profile the tray application keeps through QSettings (organisation "QUILLON",
// application "VANTREL"): on Linux the INI file $XDG_CONFIG_HOME/QUILLON/VANTREL.conf, or
// ~/.config/QUILLON/VANTREL.conf. Read here without Qt so that vantreld follows the same
// choice.
inline constexpr std::string_view kProfileSection = "Settings";
inline constexpr std::string_view kUserLanguageKey = "Lang";
inline constexpr std::string_view kUserDefaultLanguage = "ja";

// User-visible texts exist in Japanese and English; any code other than "en" means Japanese.
enum class UiLanguage : int32_t { Japanese, English };

UiLanguage LanguageFromCode(std::string_view code);
std::string_view to_string(UiLanguage language);

// Path of the profile file; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string ProfilePath();

// The value of key in [section] of an INI text as QSettings writes it (surrounding blanks and
// double quotes removed); fallback when the section or key is missing.
std::string IniValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view fallback);

// The INI text with key set to value in [section], as QSettings reads it: the key's first line
// in the section replaced, or a line added after the section's last entry, or the section added
// at the end. Every other line is kept as it was.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// The language code stored in the profile file at path, "ja" when the file or value is
// missing.
std::string ReadProfileLanguage(const std::string& path);

// The process-wide language of the texts written for the user: dialogs, report row titles and
// labels, the web API's check messages. Japanese until set.
void SetUserLanguage(UiLanguage language);
UiLanguage UserLanguage();

// What the language dialog's OK does: switches the process-wide language at once and stores its
// code in the profile file (ProfilePath), keeping the rest of the file, replaced atomically.
// false, after logging the file error, when the profile could not be read whole or written; the
// language then holds until the program ends.
bool StoreUserLanguage(UiLanguage language);

}  // namespace vantrel
