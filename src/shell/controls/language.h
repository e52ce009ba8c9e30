#pragma once

#include <QString>

#include "storage/user_profile.h"

namespace vantrel {

// The shell's view of the one process-wide language (storage/user_profile.h), which the web API
// may switch too; dialogs read it when they open.
void SetLanguage(const QString& code);
// Any code other than "en" means Japanese.
bool IsEnglish();
UiLanguage DialogLanguage();

// Reads the profile value (default "ja") into the process-wide language.
void LoadLanguage();
// Sets the language and writes its code to the profile.
void StoreLanguage(const QString& code);

}  // namespace vantrel
