#include "FakeClock.h"
#include "FileIdentity.h"
#include "LinuxDriveMap.h"
#include "LinuxWriterDetection.h"
#include "PosixFiles.h"
#include "TempDir.h"
#include "TestAccount.h"
#include "WaitUntil.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// A recorder of another account that sizes its file and fills it through a
// mapping, beside a program without CAP_LEASE: no lease can be had on the
// recorder's file and the watch sees no write after the sizing, only the
// recorder's open. The recording is neither finished nor deleted before the
// recorder lets it go.
TEST(MmapWriterTest, ARecorderOfAnotherAccountFillingAMappingIsWaitedFor)
{
    const auto account = TestAccount::make();
    if (!account)
        GTEST_SKIP() << "needs root to run the recorder as another account";
    TempDir dir;
    const QString rec = dir.mkdir(QStringLiteral("rec"));
    const QString markers = dir.mkdir(QStringLiteral("signals"));
    for (const QString& folder : {dir.path(), rec, markers})
        ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QString recording = rec + QStringLiteral("/live.mpg");
    const QString firstPart = markers + QStringLiteral("/first-part");

    const QString release = markers + QStringLiteral("/release");
    FakeClock clock{QDateTime::currentDateTime()};
    LinuxDriveMap drives{dir.path()};
    PosixFiles files(drives);
    // As a program without CAP_LEASE; the test, as root, could take leases.
    LinuxWriterDetection detection(clock, false);
    detection.refresh(rec); // the watch begins before the recorder

    QProcess recorder;
    recorder.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=%1").arg(account->uid), QStringLiteral("--regid=%1").arg(account->gid),
                    QStringLiteral("--clear-groups"), QStringLiteral(TAPEMILL_MMAP_WRITER), recording,
                    QStringLiteral("4000000"), QStringLiteral("6"), QStringLiteral("100"), firstPart, release});
    ASSERT_TRUE(recorder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(firstPart); })) << recorder.readAllStandardError().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(recording).constData(), &st), 0);
    ASSERT_EQ(st.st_uid, account->uid) << "the recorder's file is another account's";

    // Long after the sizing's close, as far as the clock can tell, while the
    // recorder holds its mapping.
    for (int look = 0; look < 4; ++look) {
        detection.refresh(rec);
        clock.advanceMs(2 * WriterDetection::kDefaultQuietSeconds * 1000);
        const QStringList names = detection.namesToLookAt(rec, {QStringLiteral("live.mpg")});
        EXPECT_EQ(names, QStringList{QStringLiteral("live.mpg")}) << "a file held open is looked at on every look";
        EXPECT_EQ(detection.look(rec, QStringLiteral("live.mpg")).check, WriterCheck::Writer);
        EXPECT_EQ(detection.probe(rec, QStringLiteral("live.mpg")).check, WriterCheck::Writer);
        QString problem;
        EXPECT_EQ(
            detection.removeUnwritten(rec, QStringLiteral("live.mpg"), identityOf(recording).value(), files, &problem),
            RemoveOutcome::Held);
    }
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(recorder.waitForFinished(60000));
    ASSERT_EQ(recorder.exitCode(), 0);

    detection.refresh(rec); // the recorder's last close is seen
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(detection.probe(rec, QStringLiteral("live.mpg")).check, WriterCheck::NoWriter);
    QString problem;
    EXPECT_EQ(
        detection.removeUnwritten(rec, QStringLiteral("live.mpg"), identityOf(recording).value(), files, &problem),
        RemoveOutcome::Removed)
        << problem.toStdString();
}

} // namespace
