/*
 * Tests for CStorage, the whole-file helpers and the file checks. CStorage opens a path relative
 * to the data folder in kRead or kWrite mode. Writing goes to a hidden file that takes the
 * target's place only on Close or destruction, so a failed or unfinished write leaves the old
 * content. WriteWholeFile and ReadWholeFile do the same for one buffer and return a byte count or
 * -1; a failed write logs " FILE ERROR (name)". CheckFile, ReadFileText and FileTime take a
 * relative path, or a full path when given true, and CheckFile separates Absent from Unreadable
 * with a reason.
 */
#include "storage/storage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "storage/log.h"
#include "storage/whole_file.h"
#include "storage_fixture.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The data holds CR LF, a lone LF and a NUL, and sizeof counts the terminator too. All 9 bytes
// must come back unchanged.
TEST_F(StorageTest, WrittenBytesReadBackUnchanged) {
    const char data[] = "a\r\nb\nc\0d";
    CStorage out;
    ASSERT_TRUE(out.Open("bytes.bin", CStorage::kWrite));
    EXPECT_EQ(out.Mode(), CStorage::kWrite);
    EXPECT_EQ(out.Write(data, sizeof data), static_cast<int64_t>(sizeof data));
    // Read on a writer, like Write on a reader, returns -1 for the wrong mode; the null buffer
    // shows no bytes are copied.
    EXPECT_EQ(out.Read(nullptr, 1), -1);
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(out.Mode(), CStorage::kClosed);

    CStorage in;
    ASSERT_TRUE(in.Open("bytes.bin", CStorage::kRead));
    EXPECT_EQ(in.Mode(), CStorage::kRead);
    EXPECT_EQ(in.Write(data, 1), -1);
    char back[64] = {};
    EXPECT_EQ(in.Read(back, sizeof back), static_cast<int64_t>(sizeof data));
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    // A read at end of file returns 0, not -1.
    EXPECT_EQ(in.Read(back, sizeof back), 0);
}

// Zero and negative skips change nothing, so after skips of 3, 0 and -2 the next bytes are "34".
// Skipping past the end leaves Read returning 0.
TEST_F(StorageTest, SkipMovesForwardOnlyWhenReading) {
    WriteText(folder_ + "abc.bin", "0123456789");
    CStorage in;
    ASSERT_TRUE(in.Open("abc.bin", CStorage::kRead));
    in.Skip(3);
    in.Skip(0);
    in.Skip(-2);
    char two[2];
    ASSERT_EQ(in.Read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "34");
    in.Skip(100);
    EXPECT_EQ(in.Read(two, 2), 0);
}

// A folder cannot be opened for reading. Each failed Open leaves the object closed, so Read
// returns -1.
TEST_F(StorageTest, OpenForReadingFailsOnMissingFilesAndFolders) {
    MakeFolders("TREND");
    CStorage in;
    EXPECT_FALSE(in.Open("missing.bin", CStorage::kRead));
    EXPECT_FALSE(in.Open("TREND", CStorage::kRead));
    EXPECT_EQ(in.Mode(), CStorage::kClosed);
    EXPECT_EQ(in.Read(nullptr, 1), -1);
}

// Write mode does not create missing folders, and the object stays closed.
TEST_F(StorageTest, WriteInMissingFolderFails) {
    CStorage out;
    EXPECT_FALSE(out.Open("TREND/2024/x.trd", CStorage::kWrite));
    EXPECT_EQ(out.Mode(), CStorage::kClosed);
    EXPECT_EQ(out.Write("x", 1), -1);
}

// While the file is open the target keeps "old", and ListFolder shows only the target. After Close
// the target holds the new text and no other entry is left.
TEST_F(StorageTest, FileBeingWrittenIsHiddenAndOldContentStaysUntilClose) {
    WriteText(folder_ + "state.dat", "old");
    CStorage out;
    ASSERT_TRUE(out.Open("state.dat", CStorage::kWrite));
    ASSERT_EQ(out.Write("new content", 11), 11);
    EXPECT_EQ(ReadText(folder_ + "state.dat"), "old");
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    ListFolder({}, dirs, files);
    EXPECT_THAT(files, ElementsAre("state.dat"));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadText(folder_ + "state.dat"), "new content");
    EXPECT_THAT(AllEntries(folder_), ElementsAre("state.dat"));
}

// With umask 0 a new file would be open to everyone, so the owner-only mode must come from the
// code itself. The loop checks every entry, including the hidden file, before Close.
TEST_F(StorageTest, OwnerOnlyFileIsNeverReadableByOthers) {
    const mode_t previousMask = umask(0);
    CStorage out;
    ASSERT_TRUE(out.Open("secret.xml", CStorage::kWrite, false, FileVisibility::OwnerOnly));
    out.Write("pw", 2);
    // The hidden file being written is already owner-only.
    for (const std::string& name : AllEntries(folder_)) {
        EXPECT_EQ(fs::status(folder_ + name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
    }
    EXPECT_TRUE(out.Close());
    // This file is also created under umask 0, as a contrast: a file written without OwnerOnly
    // stays readable by others.
    EXPECT_EQ(WriteWholeFile("shared.txt", "x", 1), 1);
    umask(previousMask);
    EXPECT_EQ(fs::status(folder_ + "secret.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder_ + "shared.txt").permissions() & fs::perms::others_read,
              fs::perms::others_read);
}

// Leaving scope without Close still completes the file and leaves only the target.
TEST_F(StorageTest, DestructionCompletesTheFile) {
    {
        CStorage out;
        ASSERT_TRUE(out.Open("done.txt", CStorage::kWrite));
        out.Write("abc", 3);
    }
    EXPECT_EQ(ReadText(folder_ + "done.txt"), "abc");
    EXPECT_THAT(AllEntries(folder_), ElementsAre("done.txt"));
}

// The shorter second write replaces the whole file rather than its start. A 3-byte buffer gets 3
// bytes, and true takes the full path.
TEST_F(StorageTest, WholeFileRoundTripAndReplacement) {
    EXPECT_EQ(WriteWholeFile("config.xml", "first version", 13), 13);
    EXPECT_EQ(WriteWholeFile("config.xml", "second", 6), 6);
    char buffer[32] = {};
    EXPECT_EQ(ReadWholeFile("config.xml", buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), "second");
    EXPECT_EQ(ReadWholeFile("config.xml", buffer, 3), 3);
    EXPECT_EQ(ReadWholeFile(folder_ + "config.xml", buffer, sizeof buffer, true), 6);
    EXPECT_EQ(ReadWholeFile("missing.xml", buffer, sizeof buffer), -1);
    // A null buffer with length 0 still creates an empty file.
    EXPECT_EQ(WriteWholeFile("empty.dat", nullptr, 0), 0);
    EXPECT_EQ(CheckFile("empty.dat").size, 0);
    EXPECT_THAT(AllEntries(folder_), ElementsAre("config.xml", "empty.dat"));
    // Successful whole-file calls write nothing to the log.
    EXPECT_FALSE(fs::exists(folder_ + "Log.txt"));
}

// There are three failures: a non-empty folder as the target, a missing folder, and a negative
// length. Each returns -1, logs its own name and leaves every existing entry as it was.
TEST_F(StorageTest, FailedWholeFileWriteKeepsOldFileAndLogs) {
    WriteText(folder_ + "report.dat", "intact");
    MakeFolders("busy", "child");  // a folder cannot be replaced by a file

    EXPECT_EQ(WriteWholeFile("busy", "data", 4), -1);
    EXPECT_EQ(WriteWholeFile("nofolder/report.dat", "data", 4), -1);
    EXPECT_EQ(WriteWholeFile("report.dat", "data", -1), -1);

    EXPECT_EQ(ReadText(folder_ + "report.dat"), "intact");
    EXPECT_TRUE(fs::is_directory(folder_ + "busy/child"));
    EXPECT_THAT(AllEntries(folder_), ElementsAre("Log.txt", "busy", "report.dat"));
    std::string log = ReadText(folder_ + "Log.txt");
    EXPECT_THAT(log, HasSubstr(" FILE ERROR (busy)\n"));
    EXPECT_THAT(log, HasSubstr(" FILE ERROR (nofolder/report.dat)\n"));
    EXPECT_THAT(log, HasSubstr(" FILE ERROR (report.dat)\n"));
}

TEST_F(StorageTest, WriteCutShortByFullDiskKeepsOldFile) {
    const std::string old(100, 'o');
    WriteText(folder_ + "report.dat", old);
    const std::string big(64 * 1024, 'n');
    {
        // The 4096-byte limit leaves room for Log.txt but cuts a 64 KiB write short.
        FileSizeLimit limit(4096);
        EXPECT_EQ(WriteWholeFile("report.dat", big.data(), static_cast<int64_t>(big.size())), -1);

        CStorage out;
        ASSERT_TRUE(out.Open("report.dat", CStorage::kWrite));
        int64_t result = 0;
        // The loop stops at the first -1. The check after it accepts the failure from either Write
        // or Close, and in both cases the object ends closed.
        for (int i = 0; i < 64 && result >= 0; ++i) {
            result = out.Write(big.data(), 1024);
        }
        EXPECT_TRUE(result == -1 || !out.Close());
        EXPECT_EQ(out.Mode(), CStorage::kClosed);
    }
    // The old bytes survive, no hidden file remains, and the only new entry is the log.
    EXPECT_EQ(ReadText(folder_ + "report.dat"), old);
    EXPECT_THAT(AllEntries(folder_), ElementsAre("Log.txt", "report.dat"));
    EXPECT_THAT(ReadText(folder_ + "Log.txt"), HasSubstr(" FILE ERROR (report.dat)\n"));
}

// Removing a file that is already gone is expected to pass quietly.
TEST_F(StorageTest, RemoveFileIgnoresMissingFiles) {
    WriteText(folder_ + "gone.dat", "x");
    RemoveFile("gone.dat");
    RemoveFile("gone.dat");
    EXPECT_FALSE(fs::exists(folder_ + "gone.dat"));
}

// Only a name with nothing behind it is absent; whatever stands there and cannot be read as a
// file is unreadable with the system's reason, so that no caller takes it for "no settings".
TEST_F(StorageTest, CheckFileTellsAbsentFromUnreadable) {
    WriteText(folder_ + "sized.bin", std::string(1234, 'x'));
    MakeFolders("TREND");
    // A link to a missing target is a name with something behind it, so it counts as unreadable
    // rather than absent.
    ASSERT_EQ(symlink((folder_ + "gone.bin").c_str(), (folder_ + "dangling.bin").c_str()), 0);
    // The FIFO gets its own reason instead of a system error message.
    ASSERT_EQ(mkfifo((folder_ + "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        FileStatus status;
        int64_t size;
        const char* reason;
    };
    const Case cases[] = {
        {"sized.bin", FileStatus::Readable, 1234, ""},
        {"missing.bin", FileStatus::Absent, -1, ""},
        {"missing/folder.bin", FileStatus::Absent, -1, ""},
        {"TREND", FileStatus::Unreadable, -1, "cannot be read: Is a directory"},
        {"dangling.bin", FileStatus::Unreadable, -1, "cannot be read: No such file or directory"},
        {"pipe", FileStatus::Unreadable, -1, "cannot be read: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is checked by relative name and by full path with true, and both checks must
        // agree.
        for (const FileCheck& check : {CheckFile(c.name), CheckFile(folder_ + c.name, true)}) {
            EXPECT_EQ(to_string(check.status), to_string(c.status));
            EXPECT_EQ(check.size, c.size);
            EXPECT_EQ(check.reason, c.reason);
        }
        // text starts as "old" to show it is always replaced. It receives the contents when the
        // file is readable and is emptied otherwise, since a size of -1 maps to length 0.
        std::string text = "old";
        const FileCheck read = ReadFileText(c.name, 4096, text);
        EXPECT_EQ(to_string(read.status), to_string(c.status));
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(text.size(), static_cast<size_t>(std::max<int64_t>(c.size, 0)));
    }
    std::string text;
    // One byte over the given maximum is refused with its own reason, and text stays empty.
    const FileCheck large = ReadFileText("sized.bin", 1233, text);
    EXPECT_EQ(large.status, FileStatus::Unreadable);
    EXPECT_EQ(large.reason, "larger than 1233 bytes");
    EXPECT_EQ(text, "");
}

// A file the service's user may not open, as a root-owned 0600 settings file is for it. Root
// opens anything, so the check runs in a child that has given up root.
TEST_F(StorageTest, FileWithoutPermissionIsUnreadable) {
    WriteText(folder_ + "private.conf", "secret = 1\n");
    // Mode 0 removes every permission bit. The folder's 0755 lets the unprivileged child reach the
    // file's name.
    ASSERT_EQ(chmod((folder_ + "private.conf").c_str(), 0), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // Privileges are dropped only when running as root, because a non-root user already lacks
        // access to a mode-0 file. Exit code 2 marks a failed drop.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        const FileCheck check = CheckFile(folder_ + "private.conf", true);
        // A failed expectation inside the child would not reach the parent's report, so the result
        // travels as the exit status: 0 when both the status and the reason match.
        _exit(check.status == FileStatus::Unreadable &&
                      check.reason == "cannot be read: Permission denied"
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StorageTest, FileTimeInUtcFields) {
    WriteText(folder_ + "sized.bin", std::string(1234, 'x'));

    // 2024-02-29 13:14:15 UTC, a Thursday, day 59 of the year counted from 0.
    const timespec stamp[2] = {{1709212455, 0}, {1709212455, 0}};
    // utimensat sets the access time and then the modification time, both to the same stamp here.
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ + "sized.bin").c_str(), stamp, 0), 0);
    std::tm time{};
    // The fields must come out in UTC whatever TZ is, as hour 13 and tm_isdst 0 show.
    ASSERT_TRUE(FileTime("sized.bin", false, time));
    EXPECT_EQ(time.tm_year + 1900, 2024);
    EXPECT_EQ(time.tm_mon + 1, 2);
    EXPECT_EQ(time.tm_mday, 29);
    EXPECT_EQ(time.tm_hour, 13);
    EXPECT_EQ(time.tm_min, 14);
    EXPECT_EQ(time.tm_sec, 15);
    // tm_wday counts from Sunday as 0, so Thursday is 4.
    EXPECT_EQ(time.tm_wday, 4);
    EXPECT_EQ(time.tm_yday, 59);
    EXPECT_EQ(time.tm_isdst, 0);
    EXPECT_TRUE(FileTime(folder_ + "sized.bin", true, time));
    EXPECT_FALSE(FileTime("missing.bin", false, time));
}

}  // namespace
}  // namespace vantrel::test
