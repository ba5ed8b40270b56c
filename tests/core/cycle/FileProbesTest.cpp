/*
 * Checks the file probes against the fake platform: the free-file test, the empty placeholder
 * output and the delete loop. SetUp writes one recording on a fixed drive D and records its native
 * path and identity before any test touches the file. Each delete test goes through
 * deleteUntilGone, which hands the fake's Platform, that path, that identity and the stopped flag
 * to DeleteFileUntilGone. Because the identity is taken first, the delete can tell the recording
 * apart from a different file that later takes its name.
 */
#include "FakePlatform.h"
#include "cycle/FileProbes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

class FileProbesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.drives.addDrive(u'D', DriveType::Fixed);
        fake.writeFile(file, "movie");
        native = fake.native(file);
        // Dereferenced without a check, so identify is expected to succeed on the file just
        // written.
        identity = *fake.files.identify(native);
    }
    RemoveOutcome deleteUntilGone()
    {
        Platform platform = fake.platform();
        // Only the outcome is checked; stopped is read during the call, so a hook that sets it
        // mid-loop is seen.
        return DeleteFileUntilGone(platform, native, identity, stopped).outcome;
    }

    test::FakePlatform fake;
    const QString file = QStringLiteral("D:\\Rec\\a.mpg");
    QString native;
    FileIdentity identity;
    bool stopped = false;
};

TEST_F(FileProbesTest, FreeProbeTurnsEveryFailureIntoFalse)
{
    EXPECT_TRUE(IsFileFree(fake.files, file));
    fake.files.setLocked(file, true);
    EXPECT_FALSE(IsFileFree(fake.files, file));
    // A path with no file behind it also yields false, not an error.
    EXPECT_FALSE(IsFileFree(fake.files, QStringLiteral("D:\\Rec\\gone.mpg")));
}

TEST_F(FileProbesTest, PlaceholderIsEmptyAndNeverReplacesAFile)
{
    const QString output = fake.native(QStringLiteral("D:\\Rec\\a.wmv"));
    // An empty result means the placeholder was made; any result carries the problem text,
    // streamed here as "made".
    EXPECT_FALSE(CreateDummyWMVFile(fake.files, output, identity)) << "made";
    EXPECT_EQ(QFile(output).size(), 0);
    // Aimed at the existing recording, it must refuse, keep the content and explain why in a
    // non-empty text.
    const auto problem = CreateDummyWMVFile(fake.files, native, identity);
    EXPECT_EQ(fake.readFile(file), "movie");
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->isEmpty());
    // A parent folder that does not exist is also reported as a problem.
    EXPECT_TRUE(CreateDummyWMVFile(fake.files, fake.native(QStringLiteral("D:\\")) + QStringLiteral("none/a.wmv"), identity));
}

TEST_F(FileProbesTest, DeleteUntilGone)
{
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Removed);
    EXPECT_FALSE(fake.fileExists(file));
    // One event call per attempt, so a plain delete takes exactly one.
    EXPECT_EQ(fake.events.calls(), 1);
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Gone) << "a file that is not there is left alone";
}

TEST_F(FileProbesTest, DeleteLeavesAFileThatTookTheNameAlone)
{
    fake.writeFile(QStringLiteral("D:\\Rec\\new.tmp"), "another recording");
    ASSERT_TRUE(QFile::remove(native));
    ASSERT_TRUE(QFile::rename(fake.native(QStringLiteral("D:\\Rec\\new.tmp")), native));
    // The name exists but the identity differs, so the file is left and Changed is returned.
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Changed);
    EXPECT_EQ(fake.readFile(file), "another recording");
}

TEST_F(FileProbesTest, DeleteRetriesUntilTheHolderLetsGo)
{
    fake.files.setUndeletable(file, true);
    fake.events.setHook([&] {
        // The holder lets go during the third attempt's event, so the delete succeeds after
        // exactly three calls.
        if (fake.events.calls() == 3)
            fake.files.setUndeletable(file, false);
    });
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Removed);
    EXPECT_EQ(fake.events.calls(), 3);
    EXPECT_FALSE(fake.fileExists(file));
}

TEST_F(FileProbesTest, DeleteGivesUpWhenStoppedOrAfterItsBound)
{
    fake.files.setUndeletable(file, true);
    const QDateTime start = fake.clock.now();
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Failed);
    // The loop waits on the fake clock until the bound; it may overshoot by at most one second.
    EXPECT_GE(start.secsTo(fake.clock.now()), kDeleteBoundSeconds);
    EXPECT_LE(start.secsTo(fake.clock.now()), kDeleteBoundSeconds + 1);

    // The hook sets stopped during the first attempt's event, so the loop sees it before a second
    // try.
    fake.events.setHook([&] { stopped = true; });
    const int before = fake.events.calls();
    EXPECT_EQ(deleteUntilGone(), RemoveOutcome::Failed);
    EXPECT_EQ(fake.events.calls() - before, 1); // one attempt, then the stop is seen
    EXPECT_TRUE(fake.fileExists(file));
}
