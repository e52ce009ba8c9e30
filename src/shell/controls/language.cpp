/*
 * Thin QString wrappers that turn language codes into the process-wide UiLanguage and read or
 * write it through the user profile functions.
 */
#include "shell/controls/language.h"

namespace vantrel {

void SetLanguage(const QString& code) {
    SetUserLanguage(LanguageFromCode(code.toStdString()));
}

bool IsEnglish() {
    return UserLanguage() == UiLanguage::English;
}

UiLanguage DialogLanguage() {
    return UserLanguage();
}

void LoadLanguage() {
    SetUserLanguage(LanguageFromCode(ReadProfileLanguage(ProfilePath())));
}

void StoreLanguage(const QString& code) {
    StoreUserLanguage(LanguageFromCode(code.toStdString()));
}

}  // namespace vantrel
