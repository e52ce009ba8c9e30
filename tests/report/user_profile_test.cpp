/*
 * Checks reading the user profile. IniValue looks up a key inside one section of an INI text and
 * falls back to a default, LanguageFromCode maps codes to UiLanguage, and ProfilePath places the
 * profile under XDG_CONFIG_HOME or HOME/.config.
 */
#include "storage/user_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "report_fixture.h"

namespace vantrel::test {
namespace {

TEST(UserProfile, ReadsTheLanguageAsQSettingsWritesIt) {
    struct Case {
        const char* text;
        const char* value;
    };
    // CRLF line ends, comments and blank lines are accepted, and spaces around = and quotes are
    // dropped. A key in another section, a differently named key or a key before any section gives
    // the default ja.
    const Case cases[] = {
        {"[Settings]\nLang=en\n", "en"},
        {"[Settings]\r\nLang=en\r\n", "en"},
        {"[General]\nx=1\n\n[Settings]\n; comment\nLang = \"en\"\n", "en"},
        {"[General]\nLang=en\n", "ja"},
        {"[Settings]\nLanguage=en\n", "ja"},
        {"[Settings]\nLang=ja\n[Other]\nLang=en\n", "ja"},
        {"", "ja"},
        {"Lang=en\n", "ja"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniValue(c.text, kProfileSection, kUserLanguageKey, kUserDefaultLanguage),
                  c.value)
            << c.text;
    }
}

TEST(UserProfile, LanguageCodes) {
    EXPECT_EQ(LanguageFromCode("en"), UiLanguage::English);
    EXPECT_EQ(LanguageFromCode("ja"), UiLanguage::Japanese);
    EXPECT_EQ(LanguageFromCode("EN"), UiLanguage::Japanese) << "any other code means Japanese";
    EXPECT_EQ(LanguageFromCode(""), UiLanguage::Japanese);
    EXPECT_EQ(to_string(UiLanguage::English), "en");
}

TEST(UserProfile, ProfileFileLocation) {
    ScratchDataFolder folder;
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    // Overrides XDG_CONFIG_HOME for the whole process; it is restored at the end, or left unset if
    // it was unset before.
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(ProfilePath(), folder.Path() + "/QUILLON/VANTREL.conf");
    // A profile file that does not exist reads as the default ja.
    EXPECT_EQ(ReadProfileLanguage(ProfilePath()), "ja") << "no profile yet";

    std::filesystem::create_directories(folder.Path() + "/QUILLON");
    std::ofstream(ProfilePath()) << "[Settings]\nLang=en\n";
    EXPECT_EQ(ReadProfileLanguage(ProfilePath()), "en");

    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(ProfilePath(), std::string(home) + "/.config/QUILLON/VANTREL.conf");
    }
    if (oldConfig != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
}

}  // namespace
}  // namespace vantrel::test
