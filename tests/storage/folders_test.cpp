/*
 * Tests for choosing the data folder, creating folders below it and listing them. SetDataFolder
 * sets the root that DataFolder, DataPath, MakeFolders and ListFolder all work from. The first
 * three tests set that root directly, or indirectly through HOME and a user-dirs file. The
 * StorageTest fixture instead points the root at a fresh temporary folder for each test.
 * MakeFolders returns the relative path it built, and ListFolder replaces two vectors with the
 * child folder names and file names found under a list of name parts. The listing tests expect
 * ListFolder to stay inside the data folder: it yields nothing for dotted or empty parts,
 * separators, NUL bytes or links, and it leaves out hidden names and names that are not UTF-8.
 */
#include <algorithm>
#include <filesystem>

#include "storage/data_folder.h"
#include "storage_fixture.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The path is kept as given, with a separator added when it lacks one. Nothing is created on disk,
// so a path under a root that does not exist is still accepted. The second call shows that a
// separator already present is not doubled.
TEST(StorageDataFolderTest, GivenPathIsKeptAndEndsWithSeparatorButIsNotCreated) {
    SetDataFolder("/nonexistent/vantrel-data");
    EXPECT_EQ(DataFolder(), "/nonexistent/vantrel-data/");
    EXPECT_FALSE(fs::exists("/nonexistent/vantrel-data"));
    SetDataFolder("relative/dir/");
    EXPECT_EQ(DataFolder(), "relative/dir/");
    // DataPath only appends the name to the folder: "relative/dir/" plus "Log.txt".
    EXPECT_EQ(DataPath("Log.txt"), "relative/dir/Log.txt");
}

// With an empty path, the documents folder comes from XDG_DOCUMENTS_DIR in
// HOME/.config/user-dirs.dirs, with $HOME expanded. Quillon/Vantrel is then created below that
// folder.
TEST(StorageDataFolderTest, EmptyPathCreatesProductFolderInDocuments) {
    std::string home = MakeTempFolder();
    // MakeTempFolder returns a path ending with a separator. Dropping it keeps HOME free of a
    // trailing slash, so each expected path has exactly one slash at each join.
    home.pop_back();
    EnvOverride homeVar("HOME", home);
    // With XDG_CONFIG_HOME unset, the expected result depends on the user-dirs file that the test
    // writes under HOME/.config.
    EnvOverride configVar("XDG_CONFIG_HOME", std::nullopt);
    fs::create_directories(home + "/.config");
    WriteText(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");

    SetDataFolder("");

    EXPECT_EQ(DataFolder(), home + "/Docs/Quillon/Vantrel/");
    EXPECT_TRUE(fs::is_directory(home + "/Docs/Quillon/Vantrel"));
    fs::remove_all(home);
}

// Without a user-dirs file the expected folder is HOME/Documents, which does not exist yet and is
// created together with the product folders below it.
TEST(StorageDataFolderTest, EmptyPathCreatesMissingDocumentsFolder) {
    std::string home = MakeTempFolder();
    home.pop_back();
    EnvOverride homeVar("HOME", home);
    EnvOverride configVar("XDG_CONFIG_HOME", std::nullopt);

    SetDataFolder("");

    EXPECT_EQ(DataFolder(), home + "/Documents/Quillon/Vantrel/");
    EXPECT_TRUE(fs::is_directory(home + "/Documents/Quillon/Vantrel"));
    fs::remove_all(home);
}

// MakeFolders returns the path relative to the data folder with a trailing separator. Repeating
// the same call succeeds and adds nothing, and a further level can later be added below an
// existing one.
TEST_F(StorageTest, MakeFoldersCreatesEachLevelAndIsRepeatable) {
    EXPECT_EQ(MakeFolders("TREND", "2024", "05", ""), "TREND/2024/05/");
    EXPECT_TRUE(fs::is_directory(folder_ + "TREND/2024/05"));
    EXPECT_EQ(MakeFolders("TREND", "2024", "05", ""), "TREND/2024/05/");
    EXPECT_THAT(AllEntries(folder_ + "TREND/2024/05"), IsEmpty());
    EXPECT_EQ(MakeFolders("TREND", "2024", "05", "17"), "TREND/2024/05/17/");
    EXPECT_TRUE(fs::is_directory(folder_ + "TREND/2024/05/17"));
}

// Parts after the first empty one are ignored. ("A", "", "C") makes only A, and an empty first
// part makes nothing and returns "".
TEST_F(StorageTest, MakeFoldersStopsAtFirstEmptyPart) {
    EXPECT_EQ(MakeFolders("RPT"), "RPT/");
    EXPECT_EQ(MakeFolders("A", "", "C"), "A/");
    EXPECT_FALSE(fs::exists(folder_ + "A/C"));
    EXPECT_FALSE(fs::exists(folder_ + "C"));
    EXPECT_EQ(MakeFolders(""), "");
    // AllEntries sorts the names, which ElementsAre relies on. "C" must not appear at the root
    // either.
    EXPECT_THAT(AllEntries(folder_), ElementsAre("A", "RPT"));
}

// A regular file standing where a folder is needed does not stop the call. The joined path is
// still returned and the file is left untouched.
TEST_F(StorageTest, MakeFoldersPassesOverFailures) {
    WriteText(folder_ + "FILE", "x");
    EXPECT_EQ(MakeFolders("FILE", "sub"), "FILE/sub/");
    EXPECT_TRUE(fs::is_regular_file(folder_ + "FILE"));
}

// Hidden names and directory links are expected in neither list, even when the link points inside
// the data folder.
TEST_F(StorageTest, ListFolderSeparatesFoldersFromFilesAndSkipsHidden) {
    MakeFolders("TREND", "2024", "05");
    MakeFolders("TREND", "2023");
    WriteText(folder_ + "TREND/a.trd", "1");
    WriteText(folder_ + "TREND/b.trd", "2");
    WriteText(folder_ + "TREND/.hidden", "3");
    MakeFolders("TREND", ".cache");
    fs::create_directory_symlink(folder_ + "TREND/2023", folder_ + "TREND/linked");

    // The vectors start non-empty to show that ListFolder replaces their contents instead of
    // appending to them.
    std::vector<std::string> dirs{"stale"};
    std::vector<std::string> files{"stale"};
    ListFolder({"TREND"}, dirs, files);

    EXPECT_THAT(dirs, UnorderedElementsAre("2024", "2023"));
    EXPECT_THAT(files, UnorderedElementsAre("a.trd", "b.trd"));

    // Reusing the same vectors checks the clearing again: only "05" may remain.
    ListFolder({"TREND", "2024"}, dirs, files);
    EXPECT_THAT(dirs, ElementsAre("05"));
    EXPECT_THAT(files, IsEmpty());
}

// Each refused list holds a part that is empty, "." or "..", or that contains a separator or a NUL
// byte. Every one must give two empty lists, even where the path would resolve to a real folder
// such as TREND.
TEST_F(StorageTest, ListFolderRefusesPartsThatLeaveTheFolder) {
    MakeFolders("TREND", "2024");
    MakeFolders("x");
    WriteText(folder_ + "TREND/a.trd", "1");
    WriteText(folder_ + "top.txt", "1");
    // The length argument keeps the embedded NUL; a plain C string would end at "TR".
    const std::vector<std::vector<std::string>> refused = {
        {"TREND", ".."}, {"TREND", ""},
        {"."},           {".."},
        {"", "TREND"},   {"x/../TREND"},
        {"TREND/2024"},  {"TREND", "2024/.."},
        {"TREND", "."},  {std::string("TR\0END", 6)},
    };
    for (const auto& parts : refused) {
        std::vector<std::string> dirs{"stale"};
        std::vector<std::string> files{"stale"};
        ListFolder(parts, dirs, files);
        EXPECT_THAT(dirs, IsEmpty()) << ::testing::PrintToString(parts);
        EXPECT_THAT(files, IsEmpty()) << ::testing::PrintToString(parts);
    }
}

// A link planted in the data folder ("trend_dir.json?s1=link") once listed what it named.
TEST_F(StorageTest, ListFolderNeverLeavesTheDataFolderThroughALink) {
    // Links to a folder outside the data folder are placed at two depths, and a third link names a
    // file out there.
    const std::string outside = MakeTempFolder();
    fs::create_directories(outside + "etc");
    WriteText(outside + "etc/passwd", "root");
    MakeFolders("TREND", "2024");
    fs::create_directory_symlink(outside, folder_ + "TREND/link");
    fs::create_directory_symlink(outside, folder_ + "TREND/2024/deeper");
    fs::create_symlink(outside + "etc/passwd", folder_ + "TREND/file.trd");
    // The link is the last part in some paths and an earlier part in others; every path must list
    // nothing.
    const std::vector<std::vector<std::string>> refused = {
        {"TREND", "link"},
        {"TREND", "link", "etc"},
        {"TREND", "2024", "deeper", "etc"},
        {"TREND", "file.trd"},
    };
    for (const auto& parts : refused) {
        std::vector<std::string> dirs{"stale"};
        std::vector<std::string> files{"stale"};
        ListFolder(parts, dirs, files);
        EXPECT_THAT(dirs, IsEmpty()) << ::testing::PrintToString(parts);
        EXPECT_THAT(files, IsEmpty()) << ::testing::PrintToString(parts);
    }
    // The links themselves are not offered either.
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    // Listing TREND itself shows only the real folder 2024; both folder links and the file link
    // are omitted.
    ListFolder({"TREND"}, dirs, files);
    EXPECT_THAT(dirs, ElementsAre("2024"));
    EXPECT_THAT(files, IsEmpty());
    fs::remove_all(outside);
}

// A folder that was never created gives empty lists, not an error, and the stale entries are still
// cleared.
TEST_F(StorageTest, ListFolderOfMissingFolderIsEmpty) {
    std::vector<std::string> dirs{"stale"};
    std::vector<std::string> files{"stale"};
    ListFolder({"RPT", "2031"}, dirs, files);
    EXPECT_THAT(dirs, IsEmpty());
    EXPECT_THAT(files, IsEmpty());
}

// Only one of the three names is valid UTF-8, and only that one may be listed; the byte \xff never
// occurs in UTF-8.
TEST_F(StorageTest, ListFolderLeavesOutNamesThatAreNotUtf8) {
    MakeFolders("RPT");
    WriteText(folder_ + "RPT/report\xff.csv", "1");
    WriteText(folder_ + "RPT/\xe6\x97\xa5\xe5\xa0\xb1.csv", "1");  // 日報
    WriteText(folder_ + "RPT/overlong\xc0\xaf.csv", "1");
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    ListFolder({"RPT"}, dirs, files);
    EXPECT_THAT(files, ElementsAre("\xe6\x97\xa5\xe5\xa0\xb1.csv"));
}

}  // namespace
}  // namespace vantrel::test
