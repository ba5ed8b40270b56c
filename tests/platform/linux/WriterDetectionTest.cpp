#include "FakeClock.h"
#include "LinuxWriterDetection.h"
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

TEST_F(WriterDetectionTest, WithoutLeasesAChangeCountsUntilTheQuietPeriodOrTheClose)
{
    LinuxWriterDetection detection(clock, false);
    writeOld(QStringLiteral("a.mpg"));
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter) << "quiet for long";

    QFile recorder(path(QStringLiteral("a.mpg")));
    ASSERT_TRUE(recorder.open(QIODevice::Append));
    recorder.write("more");
    recorder.flush();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
    clock.advanceMs(29000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
    recorder.write("more");
    recorder.flush();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer); // every tick looks
    clock.advanceMs(29000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer) << "a pause shorter than the period";
    clock.advanceMs(2000);
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter) << "quiet for the whole period";

    recorder.write("more");
    recorder.flush();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::Writer);
    recorder.close();
    EXPECT_EQ(check(detection, QStringLiteral("a.mpg")), WriterCheck::NoWriter) << "the close ends the wait at once";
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
