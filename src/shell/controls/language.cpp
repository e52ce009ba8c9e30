#include "shell/controls/language.h"

#include <QSettings>

#include "storage/user_profile.h"

namespace vantrel {

namespace {

// Only the user-interface thread reads or writes it.
QString& LanguageCode() {
    static QString code;
    return code;
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString ProfileKey() {
    return Latin1(kProfileSection) + '/' + Latin1(kUserLanguageKey);
}

}  // namespace

QString Language() {
    return LanguageCode();
}

void SetLanguage(const QString& code) {
    LanguageCode() = code;
    SetUserLanguage(LanguageFromCode(code.toStdString()));
}

bool IsEnglish() {
    return LanguageCode() == QLatin1String("en");
}

UiLanguage DialogLanguage() {
    return IsEnglish() ? UiLanguage::English : UiLanguage::Japanese;
}

void LoadLanguage() {
    QSettings profile(kProfileOrganization, kProfileApplication);
    SetLanguage(profile.value(ProfileKey(), Latin1(kUserDefaultLanguage)).toString());
}

void StoreLanguage(const QString& code) {
    SetLanguage(code);
    QSettings profile(kProfileOrganization, kProfileApplication);
    profile.setValue(ProfileKey(), code);
    profile.sync();
}

}  // namespace vantrel
