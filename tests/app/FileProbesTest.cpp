/*
 * Tests the file helpers on the fake file system. The probes report whether a file is free and
 * whether it is still being written, and they turn errors into a plain false or true. The
 * placeholder writer and the quiet delete ignore failures. DeleteFileUntilGone retries through the
 * event pump and the clock until the file is gone, the stop flag is set, or the time bound passes.
 */
#include "FakePlatform.h"
#include "app/FileProbes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

class FileProbesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.drives.addDrive(u'D', DriveType::Fixed);
        fake.writeFile(file, "movie");
    }

    test::FakePlatform fake;
    const QString file = QStringLiteral("D:\\Rec\\a.mpg");
    bool stopped = false;
};

TEST_F(FileProbesTest, ProbesTurnEveryFailureIntoFalse)
{
    EXPECT_TRUE(IsFileFree(fake.files, file));
    EXPECT_TRUE(IsNotBeingWritten(fake.files, file));
    // A file that is being written is still free to open; only a lock makes IsFileFree false.
    fake.files.setBeingWritten(file, true);
    EXPECT_TRUE(IsFileFree(fake.files, file));
    EXPECT_FALSE(IsNotBeingWritten(fake.files, file));
    fake.files.setLocked(file, true);
    EXPECT_FALSE(IsFileFree(fake.files, file));

    const QString vanished = QStringLiteral("D:\\Rec\\gone.mpg");
    // A missing file is not free, yet it also counts as not being written.
    EXPECT_FALSE(IsFileFree(fake.files, vanished));
    EXPECT_TRUE(IsNotBeingWritten(fake.files, vanished));
}

TEST_F(FileProbesTest, PlaceholderIsEmptyAndFailuresAreSwallowed)
{
    const QString output = QStringLiteral("D:\\Rec\\a.wmv");
    fake.writeFile(output, "partial");
    // The placeholder replaces the "partial" content with an empty file. The next two calls target
    // a missing folder and a missing drive, and must return without throwing.
    CreateDummyWMVFile(fake.files, output);
    EXPECT_TRUE(fake.fileExists(output));
    EXPECT_EQ(fake.readFile(output).size(), 0);
    CreateDummyWMVFile(fake.files, QStringLiteral("D:\\NoFolder\\a.wmv"));
    CreateDummyWMVFile(fake.files, QStringLiteral("Q:\\a.wmv"));
    TryDeleteFile(fake.files, QStringLiteral("D:\\Rec\\none.wmv"));
}

TEST_F(FileProbesTest, DeleteUntilGone)
{
    EXPECT_TRUE(DeleteFileUntilGone(fake.files, fake.events, fake.clock, file, stopped));
    EXPECT_FALSE(fake.fileExists(file));
    // One event-pump call is made per attempt, so a single call means the first delete succeeded.
    EXPECT_EQ(fake.events.calls(), 1);
    // A file that is not there is left alone at once.
    EXPECT_TRUE(DeleteFileUntilGone(fake.files, fake.events, fake.clock, file, stopped));
    EXPECT_EQ(fake.events.calls(), 1);
}

TEST_F(FileProbesTest, DeleteRetriesUntilTheHolderLetsGo)
{
    fake.files.setUndeletable(file, true);
    // The hook makes the file deletable on the third pump, so exactly three attempts are made
    // before it goes.
    fake.events.setHook([&] {
        if (fake.events.calls() == 3)
            fake.files.setUndeletable(file, false);
    });
    EXPECT_TRUE(DeleteFileUntilGone(fake.files, fake.events, fake.clock, file, stopped));
    EXPECT_EQ(fake.events.calls(), 3);
    EXPECT_FALSE(fake.fileExists(file));
}

TEST_F(FileProbesTest, DeleteGivesUpWhenStoppedOrAfterItsBound)
{
    fake.files.setUndeletable(file, true);
    const QDateTime start = fake.clock.now();
    EXPECT_FALSE(DeleteFileUntilGone(fake.files, fake.events, fake.clock, file, stopped));
    // Waits advance the fake clock, so the elapsed time on it must land between the bound and one
    // second past it.
    EXPECT_GE(start.secsTo(fake.clock.now()), kDeleteBoundSeconds);
    EXPECT_LE(start.secsTo(fake.clock.now()), kDeleteBoundSeconds + 1);

    // Setting stop inside the first pump makes the retry loop quit after one attempt and leaves
    // the file in place.
    fake.events.setHook([&] { stopped = true; });
    const int before = fake.events.calls();
    EXPECT_FALSE(DeleteFileUntilGone(fake.files, fake.events, fake.clock, file, stopped));
    EXPECT_EQ(fake.events.calls() - before, 1); // one attempt, then the stop is seen
    EXPECT_TRUE(fake.fileExists(file));
}
