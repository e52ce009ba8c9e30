#pragma once

#include <QString>

#include "storage/user_profile.h"

namespace vantrel {

// Profile location of the language code; the section, key and default are shared with the
// headless recorder's profile reader (storage/user_profile.h).
inline constexpr const char* kProfileOrganization = "QUILLON";
inline constexpr const char* kProfileApplication = "VANTREL";

// The process-wide language code ("ja" or "en"); dialogs read it when they open, and the
// report worker takes it for its row titles and labels.
QString Language();
void SetLanguage(const QString& code);
// Any code other than "en" means Japanese.
bool IsEnglish();
UiLanguage DialogLanguage();

// Reads the profile value (default "ja") into the language code.
void LoadLanguage();
// Sets the language code and writes it to the profile.
void StoreLanguage(const QString& code);

}  // namespace vantrel
