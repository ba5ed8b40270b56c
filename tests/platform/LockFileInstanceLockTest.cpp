/*
 * Checks that LockFileInstanceLock lets only one holder per program folder run at a time. Two
 * spellings of one folder collide, while different folders do not. The fixture points
 * XDG_RUNTIME_DIR at a temporary folder of its own and restores the saved value in TearDown. The
 * first test checks that the lock file lands in that folder.
 */
#include "TempDir.h"
#include "platform/LockFileInstanceLock.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// Lock files go to a runtime folder of the test's own.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    TempDir m_runtime;
    TempDir m_programs;
    QByteArray m_savedRuntime;
};

} // namespace

TEST_F(InstanceLockTest, SecondInstanceOfTheSameFolderIsRefusedUntilTheFirstEnds)
{
    const QString folder = m_programs.mkdir(QStringLiteral("tapemill"));
    // The lock is held in an optional so that reset() can destroy it in the middle of the test,
    // which lets the second lock try again afterwards.
    std::optional<LockFileInstanceLock> first(std::in_place, folder);
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->acquire()) << "the holder asking again keeps its lock";
    EXPECT_EQ(QFileInfo(first->lockFilePath()).absolutePath(), m_runtime.path());

    // The trailing slash gives the same folder in a different spelling.
    LockFileInstanceLock second(folder + QStringLiteral("/"));
    EXPECT_FALSE(second.acquire()) << "the same folder, written differently";

    // Destroying the holder releases the lock, and only then does the second acquire succeed.
    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST_F(InstanceLockTest, OtherFoldersRunSideBySide)
{
    LockFileInstanceLock first(m_programs.mkdir(QStringLiteral("one")));
    LockFileInstanceLock second(m_programs.mkdir(QStringLiteral("two")));
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(second.acquire());
    EXPECT_NE(first.lockFilePath(), second.lockFilePath());
}
