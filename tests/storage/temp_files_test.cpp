/*
 * Tests for naming and cleaning up temporary files. TempPathFor gives a hidden name ending in
 * ".tmp-<pid>-<counter>" beside a target. TempFileOwner reads the process id back out of such a
 * name and returns 0 for any other name. RemoveStaleTempFiles walks the data folder, deletes
 * temporary files whose process has ended, and returns how many it removed. EndedProcess and Tree
 * supply a process id known to be gone and a snapshot of the folder to compare before and after.
 */
#include "storage/temp_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "storage/storage_file.h"
#include "storage_fixture.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    // waitpid reaps the child, so no zombie keeps its id in use.
    waitpid(child, nullptr, 0);
    return child;
}

// Every entry below folder, relative to it, without following links.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> names;
    // By default the iterator does not follow directory links, so a linked folder adds only its
    // own name.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// The pid must be decimal and non-zero, with no sign and no leading zero. The counter has no
// leading zero and must fit 64 bits: 18446744073709551615 is accepted and one more is not. Only
// the last ".tmp-" counts. A 200-character stem passes and 201 characters do not, and a name needs
// its leading dot and a non-empty stem.
TEST(TempFileNames, OnlyNamesThisProgramMakesHaveAnOwner) {
    const std::string longest(200, 'x');
    struct Case {
        std::string name;
        pid_t owner;
    } cases[] = {
        {".Day.dat.tmp-1234-0", 1234},
        {".a.tmp-5-6.TRD.tmp-77-12", 77},
        {".R.csv.tmp-99-18446744073709551615", 99},
        {"." + longest + ".tmp-1234-0", 1234},
        {"." + longest + "x.tmp-1234-0", 0},
        {"Day.dat.tmp-1234-0", 0},
        {".tmp-1234-0", 0},
        {".Day.dat.tmp-1234", 0},
        {".Day.dat.tmp-1234-", 0},
        {".Day.dat.tmp--0", 0},
        {".Day.dat.tmp-0-0", 0},
        {".Day.dat.tmp-0123-0", 0},
        {".Day.dat.tmp-1234-00", 0},
        {".Day.dat.tmp-12a4-0", 0},
        {".Day.dat.tmp-1234-0x", 0},
        {".Day.dat.tmp-+1234-0", 0},
        {".Day.dat.tmp-99999999999999999999-0", 0},
        {".R.csv.tmp-99-18446744073709551616", 0},
        {".hidden", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TempFileOwner(c.name), c.owner) << c.name;
    }
    // Names from TempPathFor must parse back to this process, even for a target whose name is
    // longer than the 200-character stem accepted above.
    for (const std::string& target :
         {std::string("/data/TREND/x.TRD"), "/data/" + longest + "yz.json"}) {
        const std::string name = fs::path(TempPathFor(target)).filename().string();
        EXPECT_EQ(TempFileOwner(name), getpid()) << name;
    }
}

TEST_F(StorageTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
    MakeFolders("TREND", "2024", "05", "01");
    MakeFolders("RPT", "2024");
    // A writer killed in the middle of two files.
    const pid_t writer = fork();
    // _exit skips destructors, so the two hidden files stay behind as a killed writer would leave
    // them.
    if (writer == 0) {
        CStorage config;
        CStorage trend;
        config.Open("config.xml", CStorage::kWrite);
        trend.Open("TREND/2024/05/01/20240501000000000S.TRD", CStorage::kWrite);
        _exit(0);
    }
    waitpid(writer, nullptr, 0);
    // Files tagged with an ended process's id are stale, and files tagged with this process's id
    // are not.
    const std::string ended = std::to_string(EndedProcess());
    const std::string self = std::to_string(getpid());
    const std::string outside = MakeTempFolder();
    // This file lies outside the data folder and is reached only through links, so it must
    // survive.
    WriteText(outside + ".x.tmp-" + ended + "-0", "outside the data folder");

    const std::string stale = "RPT/2024/.RPT2024.csv.tmp-" + ended + "-3";
    const std::set<std::string> kept = {
        "TREND/2024/05/01/.Day.dat.tmp-" + self + "-0",  // this process still runs
        "RPT/.Year.dat.tmp-1-0",                         // neither does the first one end
        ".hidden",
        ".Day.dat.tmp-" + ended,
        "Day.dat.tmp-" + ended + "-0",
        ".Day.dat.tmp-" + ended + "-0x",
    };
    WriteText(folder_ + stale, "");
    for (const std::string& name : kept) {
        WriteText(folder_ + name, "keep");
    }
    // A folder with a temporary-style name is not a file and stays.
    fs::create_directory(folder_ + ".Month.dat.tmp-" + ended + "-1");
    fs::create_directory_symlink(outside, folder_ + "linked");
    // The link has a stale-style name and points outside. Only three entries may be removed, so
    // neither this link nor its target counts.
    fs::create_symlink(outside + ".x.tmp-" + ended + "-0", folder_ + ".y.tmp-" + ended + "-0");

    const std::set<std::string> before = Tree(folder_);
    // The three removals are the stale file and the writer's two hidden files.
    EXPECT_EQ(RemoveStaleTempFiles(), 3);
    const std::set<std::string> after = Tree(folder_);
    std::set<std::string> removed;
    for (const std::string& name : before) {
        if (!after.contains(name)) {
            removed.insert(name);
        }
    }
    // The writer's counters are unknown, so its files are matched by name prefix.
    const std::string mark = ".tmp-" + std::to_string(writer) + "-";
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_TRUE(removed.contains(stale));
    EXPECT_EQ(std::count_if(removed.begin(), removed.end(),
                            [&](const std::string& name) {
                                return name.starts_with(".config.xml" + mark) ||
                                       name.starts_with(
                                           "TREND/2024/05/01/"
                                           ".20240501000000000S.TRD" +
                                           mark);
                            }),
              2);
    for (const std::string& name : kept) {
        EXPECT_EQ(ReadText(folder_ + name), "keep") << name;
    }
    EXPECT_TRUE(fs::exists(outside + ".x.tmp-" + ended + "-0"));
    // A second run finds nothing, which shows the count covers only files that were actually
    // removed.
    EXPECT_EQ(RemoveStaleTempFiles(), 0);
    fs::remove_all(outside);
}

}  // namespace
}  // namespace vantrel::test
