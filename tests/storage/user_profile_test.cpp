/*
 * Tests the user profile. IniValue reads one key of one section from text laid out as QSettings
 * writes it, and WithIniValue rewrites that key while keeping every other byte. ProfilePath places
 * the file under XDG_CONFIG_HOME or HOME/.config. StoreUserLanguage switches the language in force
 * and rewrites the profile, logging a FILE ERROR when it cannot.
 */
#include "storage/user_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "storage_fixture.h"

namespace vantrel::test {
namespace {

TEST(UserProfile, ReadsTheLanguageAsQSettingsWritesIt) {
    struct Case {
        const char* text;
        const char* value;
    };
    // The key counts only inside the Settings section, and only in the first such section. CR LF
    // endings, spaces around the equals sign, quotes and comment lines are all handled, and
    // anything else falls back to the default, here ja.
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
    // Codes are compared exactly, so upper case also falls to Japanese.
    EXPECT_EQ(LanguageFromCode("EN"), UiLanguage::Japanese) << "any other code means Japanese";
    EXPECT_EQ(LanguageFromCode(""), UiLanguage::Japanese);
    EXPECT_EQ(to_string(UiLanguage::English), "en");
}

TEST(UserProfile, ProfileFileLocation) {
    ScratchDataFolder folder;
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv calls below may change the memory that getenv
    // returned.
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(ProfilePath(), folder.Path() + "/QUILLON/VANTREL.conf");
    EXPECT_EQ(ReadProfileLanguage(ProfilePath()), "ja") << "no profile yet";

    std::filesystem::create_directories(folder.Path() + "/QUILLON");
    std::ofstream(ProfilePath()) << "[Settings]\nLang=en\n";
    EXPECT_EQ(ReadProfileLanguage(ProfilePath()), "en");

    // Without XDG_CONFIG_HOME, the path falls back to HOME/.config.
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(ProfilePath(), std::string(home) + "/.config/QUILLON/VANTREL.conf");
    }
    if (oldConfig != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
}

TEST(UserProfile, SettingAValueKeepsTheRestOfTheFile) {
    struct Case {
        const char* what;
        const char* text;
        const char* written;
    };
    // Each case shows where the value lands. It replaces an existing uncommented Lang line and
    // keeps that line's ending, or goes after the section's last entry and before any blank lines,
    // or goes into a new section appended after a blank line. Only the first Settings section is
    // changed.
    const Case cases[] = {
        {"no file yet", "", "[Settings]\nLang=en\n"},
        {"value replaced", "[Settings]\nLang=ja\n", "[Settings]\nLang=en\n"},
        {"other keys, sections, quotes and line breaks kept",
         "[Settings]\r\nWriteEnable257=0x1234\r\nLang = \"ja\"\r\n[Other]\r\nLang=ja\r\n",
         "[Settings]\r\nWriteEnable257=0x1234\r\nLang=en\r\n[Other]\r\nLang=ja\r\n"},
        {"added after the section's last entry", "[Settings]\nWriteEnable257=1\n\n[Other]\nk=v",
         "[Settings]\nWriteEnable257=1\nLang=en\n\n[Other]\nk=v"},
        {"a commented value is not the value", "[Settings]\n; Lang=ja\n",
         "[Settings]\nLang=en\n; Lang=ja\n"},
        {"section added after the others", "[General]\nx=1",
         "[General]\nx=1\n\n[Settings]\nLang=en\n"},
        {"header without a line break", "[Settings]", "[Settings]\nLang=en\n"},
        {"the key in the same-named section read first",
         "[Settings]\nA=1\n[Other]\n[Settings]\nLang=ja\n",
         "[Settings]\nA=1\n[Other]\n[Settings]\nLang=en\n"},
    };
    for (const Case& c : cases) {
        const std::string written = WithIniValue(c.text, kProfileSection, kUserLanguageKey, "en");
        EXPECT_EQ(written, c.written) << c.what;
        // Reading back what was written must give the new value in every case.
        EXPECT_EQ(IniValue(written, kProfileSection, kUserLanguageKey, "ja"), "en") << c.what;
    }
}

class StoredLanguageTest : public ::testing::Test {
  protected:
    // The language is process-wide state, so each test puts it back to Japanese.
    void TearDown() override { SetUserLanguage(UiLanguage::Japanese); }

    ScratchDataFolder folder_;
    // Declared after folder_, and members are built in declaration order, so folder_ already
    // exists when its path is used here.
    EnvOverride config_{"XDG_CONFIG_HOME", folder_.Path() + "config"};
};

TEST_F(StoredLanguageTest, StoringSwitchesAtOnceAndKeepsTheProfile) {
    ASSERT_TRUE(StoreUserLanguage(UiLanguage::English)) << "folders are made as needed";
    EXPECT_EQ(UserLanguage(), UiLanguage::English);
    EXPECT_EQ(ReadText(ProfilePath()), "[Settings]\nLang=en\n");

    WriteText(ProfilePath(), "[Settings]\nWriteEnable258=0x00A5\nLang=en\n[Window]\nx=3\n");
    ASSERT_TRUE(StoreUserLanguage(UiLanguage::Japanese));
    EXPECT_EQ(UserLanguage(), UiLanguage::Japanese);
    EXPECT_EQ(ReadText(ProfilePath()),
              "[Settings]\nWriteEnable258=0x00A5\nLang=ja\n[Window]\nx=3\n");
    EXPECT_EQ(AllEntries(folder_.Path() + "config/QUILLON"),
              std::vector<std::string>{"VANTREL.conf"})
        << "no temporary file left";
}

TEST_F(StoredLanguageTest, AProfileThatCannotBeReadIsNotOverwritten) {
    // A folder in the file's place: neither readable as a profile nor replaceable by one.
    std::filesystem::create_directories(ProfilePath());
    EXPECT_FALSE(StoreUserLanguage(UiLanguage::English));
    // The language switches even though storing failed.
    EXPECT_EQ(UserLanguage(), UiLanguage::English) << "in force until the program ends";
    EXPECT_TRUE(std::filesystem::is_directory(ProfilePath()));
    EXPECT_NE(folder_.Read("Log.txt").find("FILE ERROR (" + ProfilePath() + ")"),
              std::string::npos);
}

}  // namespace
}  // namespace vantrel::test
