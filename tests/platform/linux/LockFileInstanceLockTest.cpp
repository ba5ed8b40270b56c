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
    std::optional<LockFileInstanceLock> first(std::in_place, folder);
    ASSERT_EQ(first->acquire(), Outcome::Acquired);
    EXPECT_EQ(first->acquire(), Outcome::Acquired) << "the holder asking again keeps its lock";
    EXPECT_EQ(first->lockFilePath(), folder + QStringLiteral("/Tapemill.lock"));

    LockFileInstanceLock second(folder + QStringLiteral("/"));
    EXPECT_EQ(second.acquire(), Outcome::HeldByAnother) << "the same folder, written differently";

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
    qunsetenv("XDG_RUNTIME_DIR");
    LockFileInstanceLock second(folder);
    EXPECT_EQ(second.acquire(), Outcome::HeldByAnother);
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(InstanceLockTest, APlantedLinkOrAFolderIsAFailureNotAFreeLock)
{
    TempDir programs;
    const QString linked = programs.mkdir(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(programs.file(QStringLiteral("elsewhere")), linked + QStringLiteral("/Tapemill.lock")));
    LockFileInstanceLock viaLink(linked);
    EXPECT_EQ(viaLink.acquire(), Outcome::Failed);
    EXPECT_FALSE(viaLink.problem().isEmpty());
    EXPECT_FALSE(QFile::exists(programs.file(QStringLiteral("elsewhere")))) << "the link was not followed";

    const QString withFolder = programs.mkdir(QStringLiteral("folder"));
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
