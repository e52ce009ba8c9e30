/*
 * Tests how the documents folder is found from the desktop's user-dirs text. The table cases run
 * ParseXdgDocumentsDir with "/home/u" as home, and an empty expected value means that the text
 * gives no usable documents entry. The fixture points HOME at a scratch folder and overrides
 * XDG_CONFIG_HOME with no value. It writes user-dirs.dirs into the config folder each test
 * chooses, and DocumentsFolder is then checked against it.
 */
#include "storage/documents_folder.h"

#include <filesystem>

#include "storage_fixture.h"

namespace vantrel::test {
namespace {

// One table row: the case name printed on failure, the user-dirs text and the expected result.
struct XdgCase {
    const char* what;
    const char* userDirs;
    const char* expected;
};

TEST(StorageXdgTest, ParsesUserDirsTheWayTheDesktopDoes) {
    // The localised case keeps its non-ASCII bytes unchanged from input to output.
    const XdgCase cases[] = {
        {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/u/Documents"},
        {"localised name", "XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x9b\xb8\xe9\xa1\x9e\"\n",
         "/home/u/\xe6\x9b\xb8\xe9\xa1\x9e"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        {"among others and comments",
         "# XDG_DOCUMENTS_DIR=\"$HOME/commented\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/u/Docs"},
        {"only a comment", "# XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", ""},
        {"other keys only", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"relative path", "XDG_DOCUMENTS_DIR=\"docs\"\n", ""},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", ""},
        {"blanks around", "  XDG_DOCUMENTS_DIR = \"$HOME/D\"\n", "/home/u/D"},
        {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/u/My \"Docs\""},
        {"last wins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n",
         "/home/u/B"},
        {"invalid later line ignored", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=B\n",
         "/home/u/A"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u"},
        {"home itself with slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u"},
        {"another variable", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", ""},
        {"trailing separator", "XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n", "/home/u/Docs"},
        {"longer key", "XDG_DOCUMENTS_DIRS=\"$HOME/x\"\n", ""},
        {"CRLF line ends", "XDG_DOCUMENTS_DIR=\"$HOME/D\"\r\n", "/home/u/D"},
        {"no final line feed", "XDG_DOCUMENTS_DIR=\"/data/d\"", "/data/d"},
        {"empty file", "", ""},
    };
    // Each case runs on its own, so one failing row does not hide the others.
    for (const XdgCase& c : cases) {
        EXPECT_EQ(ParseXdgDocumentsDir(c.userDirs, "/home/u"), c.expected) << c.what;
    }
}

// HOME points at a scratch folder; the user-dirs.dirs file is where the desktop looks for it.
class StorageDocumentsFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = MakeTempFolder();
        // home_ loses its last character before it becomes HOME; the expected paths below add
        // their own "/".
        home_.pop_back();
        homeVar_.emplace("HOME", home_);
        // XDG_CONFIG_HOME gets no value, so the default "$HOME/.config" is the one searched unless
        // a test overrides it.
        configVar_.emplace("XDG_CONFIG_HOME", std::nullopt);
    }
    void TearDown() override {
        // The overrides are undone in reverse order before the scratch home is removed.
        configVar_.reset();
        homeVar_.reset();
        std::filesystem::remove_all(home_);
    }
    void WriteUserDirs(const std::string& configFolder, const std::string& text) {
        std::filesystem::create_directories(configFolder);
        WriteText(configFolder + "/user-dirs.dirs", text);
    }

    std::string home_;
    std::optional<EnvOverride> homeVar_;
    std::optional<EnvOverride> configVar_;
};

TEST_F(StorageDocumentsFolderTest, FallsBackToDocumentsInHomeWithoutUserDirs) {
    EXPECT_EQ(DocumentsFolder(), home_ + "/Documents");
}

TEST_F(StorageDocumentsFolderTest, FallsBackWhenUserDirsSetsNoDocuments) {
    WriteUserDirs(home_ + "/.config", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    EXPECT_EQ(DocumentsFolder(), home_ + "/Documents");
}

TEST_F(StorageDocumentsFolderTest, ReadsUserDirsFromDefaultConfigFolder) {
    WriteUserDirs(home_ + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(), home_ + "/Dokumente");
}

TEST_F(StorageDocumentsFolderTest, ReadsUserDirsFromXdgConfigHome) {
    WriteUserDirs(home_ + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/wrong\"\n");
    WriteUserDirs(home_ + "/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/right\"\n");
    // This override replaces the fixture's empty one for the rest of the test, so the cfg folder
    // wins over .config.
    EnvOverride config("XDG_CONFIG_HOME", home_ + "/cfg");
    EXPECT_EQ(DocumentsFolder(), home_ + "/right");
}

TEST_F(StorageDocumentsFolderTest, IgnoresRelativeXdgConfigHome) {
    WriteUserDirs(home_ + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/right\"\n");
    // A relative XDG_CONFIG_HOME is not used, so "$HOME/.config" is read instead.
    EnvOverride config("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(DocumentsFolder(), home_ + "/right");
}

}  // namespace
}  // namespace vantrel::test
