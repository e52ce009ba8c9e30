#pragma once

#include <QString>

namespace vantrel {

// Profile location of the language code.
inline constexpr const char* kProfileOrganization = "QUILLON";
inline constexpr const char* kProfileApplication = "VANTREL";
inline constexpr const char* kProfileSection = "Settings";
inline constexpr const char* kProfileLangKey = "Lang";
inline constexpr const char* kDefaultLanguage = "ja";

// The process-wide language code ("ja" or "en"); dialogs read it when they open.
QString Language();
void SetLanguage(const QString& code);
// Any code other than "en" means Japanese.
bool IsEnglish();

// Reads the profile value (default "ja") into the language code.
void LoadLanguage();
// Sets the language code and writes it to the profile.
void StoreLanguage(const QString& code);

}  // namespace vantrel
