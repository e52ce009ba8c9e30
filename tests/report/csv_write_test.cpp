/*
 * Tests CCsvWrite. AddField calls build a line whose fields are joined by commas, and each line
 * ends with CR LF in a .csv file under the data folder named by Open. The file appears in place
 * once the writer is closed or destroyed. Failures to open or write are logged once to Log.txt by
 * file name and leave no file behind.
 */
#include "report/csv_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../storage/storage_fixture.h"
#include "storage/data_folder.h"

namespace vantrel::test {
namespace {

using CsvWriteTest = StorageTest;

TEST_F(CsvWriteTest, FieldsAreJoinedByCommasAndLinesEndWithCrLf) {
    {
        CCsvWrite csv;
        ASSERT_TRUE(csv.Open("R"));
        csv.AddField("a");
        csv.AddField("b");
        csv.EndLine();
        csv.EndLine();        // a line without fields
        csv.AddField("x,y");  // written as it is
        csv.AddField("");
        // After EndLineAndClose, later fields and line ends are ignored, so the file ends after
        // the third line.
        csv.EndLineAndClose();
        csv.AddField("ignored after close");
        csv.EndLine();
    }
    // The file holds "a,b", an empty line, then "x,y" followed by one empty field.
    EXPECT_EQ(ReadText(DataPath("R.csv")), "a,b\r\n\r\nx,y,\r\n");
}

TEST_F(CsvWriteTest, DestructionPutsTheFileInPlace) {
    {
        CCsvWrite csv;
        ASSERT_TRUE(csv.Open("D"));
        csv.AddField("1");
        csv.EndLine();
    }
    EXPECT_EQ(ReadText(DataPath("D.csv")), "1\r\n");
}

TEST_F(CsvWriteTest, OverlongLineIsCutAtTheBuffer) {
    {
        CCsvWrite csv;
        ASSERT_TRUE(csv.Open("L"));
        csv.AddField(std::string(kCsvLineBytes - 1, 'x'));
        csv.AddField("tail");
        csv.EndLineAndClose();
    }
    // The comma after the first field fills the buffer and is then dropped as the last one.
    EXPECT_EQ(ReadText(DataPath("L.csv")), std::string(kCsvLineBytes - 1, 'x') + "\r\n");
}

TEST_F(CsvWriteTest, MissingFolderIgnoresEveryCall) {
    CCsvWrite csv;
    // A folder that does not exist makes Open fail and Ok return false. The later calls do
    // nothing, and no folder is created.
    EXPECT_FALSE(csv.Open("NO_SUCH_FOLDER/R"));
    EXPECT_FALSE(csv.Ok());
    csv.AddField("a");
    csv.EndLineAndClose();
    EXPECT_FALSE(std::filesystem::exists(DataPath("NO_SUCH_FOLDER")));
}

TEST_F(CsvWriteTest, FilesThatCannotBeWrittenAreLoggedByName) {
    struct Case {
        std::string name;
        std::string field;
        rlim_t fileSizeLimit;
        std::string logged;  // "" when nothing is logged
        bool written;
    } cases[] = {
        {"OK", "1", RLIM_INFINITY, "", true},
        {"NO_SUCH_FOLDER/R", "1", RLIM_INFINITY, "FILE ERROR (NO_SUCH_FOLDER/R.csv)", false},
        {"FULL", std::string(64 * 1024, 'x'), 4096, "FILE ERROR (FULL.csv)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log first means each case's expectations see only that case's lines.
        std::filesystem::remove(DataPath("Log.txt"));
        {
            // The limit applies only inside this block. In the FULL case, a 64 KiB field against a
            // 4096-byte limit makes the write fail.
            FileSizeLimit limit(c.fileSizeLimit);
            CCsvWrite csv;
            csv.Open(c.name);
            csv.AddField(c.field);
            csv.EndLineAndClose();
        }
        const std::string log = ReadText(DataPath("Log.txt"));
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_THAT(log, ::testing::EndsWith(" " + c.logged + "\n"));
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
        }
        EXPECT_EQ(std::filesystem::exists(DataPath(c.name + ".csv")), c.written);
    }
    // Only the log and OK.csv remain in the folder, so neither failed case left a file.
    EXPECT_THAT(AllEntries(folder_), ::testing::ElementsAre("Log.txt", "OK.csv"));
}

}  // namespace
}  // namespace vantrel::test
