/*
 * Checks CreateDataFolder on a scratch folder under /tmp. Each case either makes every missing
 * folder of a path or fails and names the first part of the path that is not a folder. The test
 * then checks that each folder it made has owner-only permissions, while the base folder, which
 * already existed, keeps the group bits it was given.
 */
#include "app/create_data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Masking with perms::all keeps only the nine rwx bits, so setuid, setgid and sticky bits never
// disturb a comparison.
fs::perms Permissions(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

TEST(CreateDataFolder, CreatesMissingFoldersForTheOwnerOnly) {
    char pattern[] = "/tmp/vantrel-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path base = pattern;
    // The group bits let the last check tell an existing folder that was left alone from one reset
    // to owner-only.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    std::ofstream(base / "file") << "x";
    const fs::perms owner = fs::perms::owner_all;

    struct Case {
        std::string path;
        bool created;
        std::string error;  // after the base folder
    };
    // The cases run in order and build on one another: the second finds a/b/c already made by the
    // first, "d//e/" shows that doubled and trailing separators are accepted, and both "file"
    // cases report the plain file itself, not "sub", as the blocker.
    const Case cases[] = {
        {(base / "a" / "b" / "c").string(), true, ""},
        {(base / "a" / "b" / "c").string() + "/", true, ""},  // already there
        {(base / "d").string() + "//e/", true, ""},
        {(base / "file" / "sub").string(), false, "/file: Not a directory"},
        {(base / "file").string(), false, "/file: Not a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CreateDataFolder(c.path, error), c.created) << c.path;
        if (c.created) {
            EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
            EXPECT_TRUE(error.empty()) << c.path;
        } else {
            // A failure message is the base path followed by the case's suffix, for example base +
            // "/file: Not a directory".
            EXPECT_EQ(error, base.string() + c.error) << c.path;
        }
    }
    for (const char* made : {"a", "a/b", "a/b/c", "d", "d/e"})
        EXPECT_EQ(Permissions(base / made), owner) << made;
    // A folder that was there keeps its permissions.
    EXPECT_EQ(Permissions(base), owner | fs::perms::group_read | fs::perms::group_exec);
    fs::remove_all(base);
}

}  // namespace
}  // namespace vantrel
