/*
 * Tests LockFileInstanceLock, which guards a program folder with a Tapemill.lock file inside it,
 * and FolderClaim, which keeps a recordings folder to one holder. A second lock on the same
 * folder, even written with a trailing "/" or "/.", is refused until the first holder is
 * destroyed. A planted link or a folder at the lock file's name makes acquire() fail and is never
 * followed. heldByAnother() only asks and takes nothing. A claim moves when claim() is called with
 * another folder, and it releases the folder claimed before.
 */
#include "FolderClaim.h"
#include "LockFileInstanceLock.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace tapemill;
using namespace tapemill::test;

using Outcome = InstanceLock::Outcome;

TEST(InstanceLockTest, SecondInstanceOfTheSameFolderIsRefusedUntilTheFirstEnds)
{
    TempDir programs;
    const QString folder = programs.mkdir(QStringLiteral("tapemill"));
    // std::optional lets reset() destroy the first holder mid-test, and that destruction is what
    // frees the lock.
    std::optional<LockFileInstanceLock> first(std::in_place, folder);
    ASSERT_EQ(first->acquire(), Outcome::Acquired);
    EXPECT_EQ(first->acquire(), Outcome::Acquired) << "the holder asking again keeps its lock";
    // The lock file sits inside the given folder under a fixed name.
    EXPECT_EQ(first->lockFilePath(), folder + QStringLiteral("/Tapemill.lock"));

    LockFileInstanceLock second(folder + QStringLiteral("/"));
    EXPECT_EQ(second.acquire(), Outcome::HeldByAnother) << "the same folder, written differently";

    // Destroying the holder alone must free the lock for the waiting instance.
    first.reset();
    EXPECT_EQ(second.acquire(), Outcome::Acquired);
}

TEST(InstanceLockTest, TheLockDoesNotDependOnTheEnvironment)
{
    TempDir programs;
    const QString folder = programs.mkdir(QStringLiteral("tapemill"));
    LockFileInstanceLock first(folder);
    ASSERT_EQ(first.acquire(), Outcome::Acquired);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // The lock is found again with XDG_RUNTIME_DIR unset, because it lives in the program folder.
    qunsetenv("XDG_RUNTIME_DIR");
    LockFileInstanceLock second(folder);
    EXPECT_EQ(second.acquire(), Outcome::HeldByAnother);
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(InstanceLockTest, APlantedLinkOrAFolderIsAFailureNotAFreeLock)
{
    TempDir programs;
    const QString linked = programs.mkdir(QStringLiteral("linked"));
    // The link's target does not exist, so following the link would create it; the check below
    // shows it never appears.
    ASSERT_TRUE(QFile::link(programs.file(QStringLiteral("elsewhere")), linked + QStringLiteral("/Tapemill.lock")));
    LockFileInstanceLock viaLink(linked);
    EXPECT_EQ(viaLink.acquire(), Outcome::Failed);
    EXPECT_FALSE(viaLink.problem().isEmpty());
    EXPECT_FALSE(QFile::exists(programs.file(QStringLiteral("elsewhere")))) << "the link was not followed";

    const QString withFolder = programs.mkdir(QStringLiteral("folder"));
    // A folder where the lock file should be is a Failed outcome, not a lock that is free.
    programs.mkdir(QStringLiteral("folder/Tapemill.lock"));
    LockFileInstanceLock onFolder(withFolder);
    EXPECT_EQ(onFolder.acquire(), Outcome::Failed);
}

TEST(InstanceLockTest, OtherFoldersRunSideBySide)
{
    TempDir programs;
    LockFileInstanceLock first(programs.mkdir(QStringLiteral("one")));
    LockFileInstanceLock second(programs.mkdir(QStringLiteral("two")));
    EXPECT_EQ(first.acquire(), Outcome::Acquired);
    EXPECT_EQ(second.acquire(), Outcome::Acquired);
}

TEST(FolderClaimTest, OneProgramPerRecordingsFolder)
{
    TempDir root;
    const QString recordings = root.mkdir(QStringLiteral("Rec"));
    std::optional<FolderClaim> first(std::in_place);
    ASSERT_TRUE(first->claim(recordings));
    EXPECT_TRUE(first->claim(recordings)) << "the holder asking again keeps its claim";

    FolderClaim second;
    EXPECT_FALSE(second.claim(recordings + QStringLiteral("/."))) << "the same folder, written differently";
    // Holding one folder does not stop the same FolderClaim from claiming a different one.
    EXPECT_TRUE(second.claim(root.mkdir(QStringLiteral("Other")))) << "another folder is free";

    ASSERT_TRUE(first->claim(root.mkdir(QStringLiteral("Third"))));
    // After first moved on to Third, Rec is free for second.
    EXPECT_TRUE(second.claim(recordings)) << "a claim moves with the settings and frees the folder before";

    first.reset();
    // A missing folder can always be claimed.
    EXPECT_TRUE(second.claim(root.path() + QStringLiteral("/gone"))) << "a folder that is not there is nobody's";
}

TEST(FolderClaimTest, AFolderPutInThePlaceOfTheClaimedOneIsClaimedAnew)
{
    TempDir root;
    const QString recordings = root.mkdir(QStringLiteral("Rec"));
    FolderClaim first;
    ASSERT_TRUE(first.claim(recordings));
    ASSERT_TRUE(QFile::rename(recordings, root.path() + QStringLiteral("/Old")));
    root.mkdir(QStringLiteral("Rec"));
    // Claiming the same path again takes the new folder now at that name.
    ASSERT_TRUE(first.claim(recordings));

    FolderClaim second;
    EXPECT_FALSE(second.claim(recordings)) << "the claim is on the new folder";
    EXPECT_TRUE(second.claim(root.path() + QStringLiteral("/Old"))) << "and the old one was let go";
}

TEST(InstanceLockTest, AskingWhetherAnotherRunsLeavesTheLockFree)
{
    TempDir programs;
    const QString folder = programs.mkdir(QStringLiteral("tapemill"));
    // The object is const, so heldByAnother() works without acquiring anything.
    const LockFileInstanceLock asking(folder);
    EXPECT_FALSE(asking.heldByAnother()) << "no lock file yet";

    std::optional<LockFileInstanceLock> running(std::in_place, folder);
    ASSERT_EQ(running->acquire(), Outcome::Acquired) << "asking took nothing";
    EXPECT_TRUE(asking.heldByAnother());
    EXPECT_TRUE(asking.heldByAnother()) << "asking again";
    // A holder does not count its own lock as another's.
    EXPECT_FALSE(running->heldByAnother()) << "its own lock";

    running.reset();
    // Releasing leaves the lock file in place, and an unlocked file is not held.
    EXPECT_FALSE(asking.heldByAnother()) << "the lock file stays, unlocked";
}

TEST(InstanceLockTest, OnlyALockOnThisFolderCounts)
{
    TempDir programs;
    LockFileInstanceLock other(programs.mkdir(QStringLiteral("other")));
    ASSERT_EQ(other.acquire(), Outcome::Acquired);
    const QString linked = programs.mkdir(QStringLiteral("linked"));
    // A link to another folder's held lock file is not a lock on this folder.
    ASSERT_TRUE(QFile::link(other.lockFilePath(), linked + QStringLiteral("/Tapemill.lock")));
    const QString withFolder = programs.mkdir(QStringLiteral("folder"));
    programs.mkdir(QStringLiteral("folder/Tapemill.lock"));

    for (const QString& folder : {programs.mkdir(QStringLiteral("free")), linked, withFolder})
        EXPECT_FALSE(LockFileInstanceLock(folder).heldByAnother()) << folder.toStdString();
}
