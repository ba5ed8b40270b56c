#include "FakeClock.h"
#include "FileIdentity.h"
#include "LinuxDriveMap.h"
#include "LinuxWriterDetection.h"
#include "PosixFiles.h"
#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// A process of its own holds the file open, as a recorder does.
class HolderProcess {
public:
    HolderProcess(const QString& nativePath, const char* redirection)
    {
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec 3%1\"$1\"; echo ready; read line").arg(redirection),
                       QStringLiteral("sh"), nativePath});
        process.waitForReadyRead(30000);
    }
    void close()
    {
        process.write("done\n");
        process.waitForFinished(30000);
    }
    ~HolderProcess() { close(); }

    QProcess process;
};

class WriterDetectionTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.file(name); }
    // One look, as the polling cycle takes it.
    WriterCheck check(LinuxWriterDetection& detection, const QString& name)
    {
        detection.refresh(dir.path());
        return detection.probe(dir.path(), name).check;
    }
    // A recording last written long ago.
    void writeOld(const QString& name)
    {
        dir.write(name, "recorded");
        const utimbuf old{0, 1000000000};
        ::utime(QFile::encodeName(path(name)).constData(), &old);
    }

    TempDir dir;
    FakeClock clock{QDateTime::currentDateTime()};
    LinuxDriveMap drives{dir.path()};
};

} // namespace

TEST_F(WriterDetectionTest, LeaseSeesWritersButNotReaders)
{
    LinuxWriterDetection detection(clock);
    writeOld(QStringLiteral("a.mpg"));
    {
        HolderProcess reader(path(QStringLiteral("a.mpg")), "<");
        EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter);
    }
    HolderProcess writer(path(QStringLiteral("a.mpg")), ">>");
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
    writer.close();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "settling after the close";
    clock.advanceMs(1000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "still settling at the next look";
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter);
    EXPECT_EQ(check(detection, QStringLiteral("gone.mpg")), WriterCheck::NoWriter);
}

TEST_F(WriterDetectionTest, AKeptVerdictEndsWhenAWriterOpensTheFile)
{
    LinuxWriterDetection detection(clock);
    writeOld(QStringLiteral("a.mpg"));
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter);
    // Opened for writing, nothing written yet: only the open tells.
    HolderProcess writer(path(QStringLiteral("a.mpg")), ">>");
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
}

TEST_F(WriterDetectionTest, WithoutLeasesAWriteCountsUntilItsWriterClosesTheFile)
{
    LinuxWriterDetection detection(clock, false);
    writeOld(QStringLiteral("a.mpg"));
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter) << "quiet for long";

    QFile recorder(path(QStringLiteral("a.mpg")));
    ASSERT_TRUE(recorder.open(QIODevice::Append));
    recorder.write("more");
    recorder.flush();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
    clock.advanceMs(10 * WriterDetection::kDefaultQuietSeconds * 1000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "a pause of any length";

    recorder.close();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "settling after the close";
    clock.advanceMs(1000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "still settling at the next look";
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter);

    // A recorder that opens, appends and closes chunk by chunk.
    ASSERT_TRUE(recorder.open(QIODevice::Append));
    recorder.write("chunk");
    recorder.close();
    clock.advanceMs(2000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "between two chunks";

    // A new file that was written before the first look and is still open.
    QFile fresh(path(QStringLiteral("b.mpg")));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write("start");
    fresh.flush();
    clock.advanceMs(10 * WriterDetection::kDefaultQuietSeconds * 1000);
    EXPECT_EQ(check(detection, QStringLiteral("b.mpg")), WriterCheck::Writer) << "written before the first look";
}

// Deletion proves that no writer can hold the file, or keeps it.
TEST_F(WriterDetectionTest, ARecordingIsDeletedOnlyWhenNoWriterCanHoldIt)
{
    PosixFiles files(drives);
    const auto identity = [&](const QString& name) { return identityOf(path(name)).value(); };
    const auto remove = [&](LinuxWriterDetection& detection, const QString& name) {
        QString problem;
        return detection.removeUnwritten(dir.path(), name, identity(name), files, &problem);
    };

    LinuxWriterDetection leases(clock);
    writeOld(QStringLiteral("held.mpg"));
    {
        HolderProcess writer(path(QStringLiteral("held.mpg")), ">>");
        EXPECT_EQ(remove(leases, QStringLiteral("held.mpg")), RemoveOutcome::Held) << "a lease is refused";
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("held.mpg"))));
    }
    EXPECT_EQ(remove(leases, QStringLiteral("held.mpg")), RemoveOutcome::Removed) << "under a lease";

    LinuxWriterDetection watch(clock, false);
    writeOld(QStringLiteral("old.mpg"));
    dir.write(QStringLiteral("recent.mpg"), "written just now, before the watch");
    check(watch, QStringLiteral("old.mpg"));
    EXPECT_EQ(remove(watch, QStringLiteral("recent.mpg")), RemoveOutcome::Held) << "no close seen";
    EXPECT_EQ(remove(watch, QStringLiteral("old.mpg")), RemoveOutcome::Removed) << "quiet for longer than an hour";

    writeOld(QStringLiteral("paused.mpg"));
    check(watch, QStringLiteral("paused.mpg"));
    QFile recorder(path(QStringLiteral("paused.mpg")));
    ASSERT_TRUE(recorder.open(QIODevice::Append));
    recorder.write("more");
    recorder.flush();
    check(watch, QStringLiteral("paused.mpg"));
    clock.advanceMs(2 * WriterDetection::kLongQuietSeconds * 1000);
    EXPECT_EQ(remove(watch, QStringLiteral("paused.mpg")), RemoveOutcome::Held) << "written, never closed";
    recorder.close();
    EXPECT_EQ(remove(watch, QStringLiteral("paused.mpg")), RemoveOutcome::Held) << "closed just now";
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(remove(watch, QStringLiteral("paused.mpg")), RemoveOutcome::Removed) << "closed and settled";

    writeOld(QStringLiteral("changed.mpg"));
    const FileIdentity chosen = identity(QStringLiteral("changed.mpg"));
    dir.write(QStringLiteral("changed.mpg"), "recorded again");
    QString problem;
    EXPECT_EQ(leases.removeUnwritten(dir.path(), QStringLiteral("changed.mpg"), chosen, files, &problem),
              RemoveOutcome::Changed);
}

TEST_F(WriterDetectionTest, WithoutLeasesANewFileWaitsForItsQuietPeriod)
{
    LinuxWriterDetection detection(clock, false);
    detection.setQuietSeconds(10);
    dir.write(QStringLiteral("fresh.mpg"), "just written"); // before the first look: its time tells
    EXPECT_EQ(check(detection, QStringLiteral("fresh.mpg")), WriterCheck::Writer);
    clock.advanceMs(11000);
    EXPECT_EQ(check(detection, QStringLiteral("fresh.mpg")), WriterCheck::NoWriter);

    QFile created(path(QStringLiteral("created.mpg")));
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    EXPECT_EQ(check(detection, QStringLiteral("created.mpg")), WriterCheck::Writer) << "created, nothing written yet";
}

TEST_F(WriterDetectionTest, WhatIsNoRegularFileIsNoRecording)
{
    LinuxWriterDetection detection(clock);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.mpg"))).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/fd/0"), path(QStringLiteral("terminal.mpg"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loop.mpg")), path(QStringLiteral("loop.mpg"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("device.mpg"))));
    dir.mkdir(QStringLiteral("folder.mpg"));
    for (const char* name : {"fifo.mpg", "terminal.mpg", "loop.mpg", "device.mpg", "folder.mpg"}) {
        const WriterVerdict verdict = detection.probe(dir.path(), QString::fromLatin1(name));
        EXPECT_EQ(verdict.check, WriterCheck::NotARecording) << name;
        EXPECT_FALSE(verdict.reason.isEmpty()) << name;
    }
}

TEST_F(WriterDetectionTest, TheLeaseBreakSignalNeverEndsTheProgram)
{
    LinuxWriterDetection detection(clock);
    ::raise(SIGIO);
    SUCCEED();
}

TEST_F(WriterDetectionTest, DescribesHowWritersAreSeen)
{
    LinuxWriterDetection withLeases(clock);
    EXPECT_TRUE(withLeases.describe(dir.path()).contains(QStringLiteral("lease")));
    LinuxWriterDetection withoutLeases(clock, false);
    EXPECT_TRUE(withoutLeases.describe(dir.path()).contains(QStringLiteral("folder watch")));
}
