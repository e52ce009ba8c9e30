/*
 * Keeps the process-wide language code in one function-local string and stores it in the user's
 * profile under the "Settings" group and "Lang" key. The code is empty until LoadLanguage or
 * SetLanguage runs, and IsEnglish is true only for exactly "en".
 */
#include "shell/language.h"

#include <QSettings>

namespace vantrel {

namespace {

// Only the user-interface thread reads or writes it.
QString& LanguageCode() {
    static QString code;
    return code;
}

QString ProfileKey() {
    // Joined with '/', which QSettings treats as a group and a key.
    return QString::fromLatin1(kProfileSection) + '/' + QString::fromLatin1(kProfileLangKey);
}

}  // namespace

QString Language() {
    return LanguageCode();
}

void SetLanguage(const QString& code) {
    LanguageCode() = code;
}

bool IsEnglish() {
    return LanguageCode() == QLatin1String("en");
}

void LoadLanguage() {
    QSettings profile(kProfileOrganization, kProfileApplication);
    // A profile with no stored value yields the default code.
    SetLanguage(profile.value(ProfileKey(), QString::fromLatin1(kDefaultLanguage)).toString());
}

void StoreLanguage(const QString& code) {
    SetLanguage(code);
    QSettings profile(kProfileOrganization, kProfileApplication);
    profile.setValue(ProfileKey(), code);
    // Flushes at once instead of waiting for the QSettings object to be destroyed.
    profile.sync();
}

}  // namespace vantrel
