/*
 * Tests for CInstanceLock, a lock on a file that lets one holder at a time proceed. The explicit
 * path given to the second lock shows that a default-constructed lock uses ".lock" in the data
 * folder. TryAcquire returns whether the lock is held and sets Failure() to None, HeldElsewhere or
 * CannotOpen. The tests cover two holders in one process, release, destruction, a missing folder,
 * and a holder process that is killed.
 */
#include "storage/instance_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "storage_fixture.h"

namespace vantrel::test {
namespace {

// The two holders are separate objects in one process, and the lock must still exclude the second.
// Acquiring again on the current holder succeeds. After Release the second object takes the lock
// and the first is refused.
TEST_F(StorageTest, SecondHolderInSameProcessIsRefusedUntilRelease) {
    CInstanceLock first;
    CInstanceLock second(folder_ + ".lock");
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_EQ(second.Failure(), InstanceLockFailure::HeldElsewhere);
    EXPECT_FALSE(second.Held());

    first.Release();
    EXPECT_TRUE(second.TryAcquire());
    EXPECT_EQ(second.Failure(), InstanceLockFailure::None);
    EXPECT_FALSE(first.TryAcquire());
}

// Destroying the holder frees the lock but keeps the file. ListFolder leaves the file out because
// its name starts with a dot.
TEST_F(StorageTest, LockFileIsHiddenAndStaysAfterRelease) {
    {
        CInstanceLock lock;
        ASSERT_TRUE(lock.TryAcquire());
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ + ".lock"));
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    ListFolder({}, dirs, files);
    EXPECT_THAT(files, ::testing::IsEmpty());
    CInstanceLock again;
    EXPECT_TRUE(again.TryAcquire());
}

// A missing folder is reported as CannotOpen, which stays distinct from HeldElsewhere.
TEST_F(StorageTest, LockInMissingFolderCannotBeOpened) {
    CInstanceLock lock(folder_ + "missing/.lock");
    EXPECT_FALSE(lock.TryAcquire());
    EXPECT_EQ(lock.Failure(), InstanceLockFailure::CannotOpen);
    EXPECT_STREQ(to_string(InstanceLockFailure::HeldElsewhere), "held by another instance");
}

// Another process holds the lock; once it is killed the lock is free again at once.
TEST_F(StorageTest, LockOfCrashedProcessDoesNotBlockTheNextStart) {
    // The pipe makes the parent wait until the child has taken the lock before the parent tries
    // for it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child holds the lock and waits in pause forever, so only the signal ends it.
    if (child == 0) {
        CInstanceLock held;
        char result = held.TryAcquire() ? 'y' : 'n';
        if (write(ready[1], &result, 1) != 1) {
            _exit(2);
        }
        for (;;) {
            pause();
        }
    }
    // Closing the parent's write end lets read return 0 instead of blocking if the child exits
    // without writing.
    close(ready[1]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    ASSERT_EQ(result, 'y');

    CInstanceLock mine;
    EXPECT_FALSE(mine.TryAcquire());
    EXPECT_EQ(mine.Failure(), InstanceLockFailure::HeldElsewhere);

    // SIGKILL runs no code in the child, and waitpid confirms the process is gone. Any release
    // therefore comes from the system, not from the lock object.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine.TryAcquire());
}

}  // namespace
}  // namespace vantrel::test
