#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tapemill::test {
namespace {

constexpr int kClipSeconds = 3;

// The program as the desktop user, recordings written by a recorder of
// another account (the test, as root), as recorder daemons do.
class RecorderAccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = TestAccount::make();
        if (!account)
            GTEST_SKIP() << "needs root to make an account for the program";
        program.writeSettings();
    }
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
        if (recorder.state() != QProcess::NotRunning) {
            recorder.kill();
            recorder.waitForFinished();
        }
    }

    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    // A finished recording of long ago.
    void placeOldClip(const QString& name) const
    {
        makeMpeg2Clip(rec(name), ClipContent::VideoAndAudio, kClipSeconds);
        markWrittenLongAgo(rec(name));
    }

    // Writes the clip into the folder in three chunks with pauses between
    // them, holding the file open throughout; says when the first chunk is
    // written and when it is about to close. A backdated file looks, to a
    // program that starts after the first chunk, as if it had been quiet
    // for a minute.
    enum class FirstChunk { AsWritten, Backdated };
    void startRecorder(const QString& name, int pauseSeconds, FirstChunk firstChunk = FirstChunk::AsWritten)
    {
        clip = program.native(QStringLiteral("clip.mpg"));
        makeMpeg2Clip(clip, ClipContent::VideoAndAudio, kClipSeconds);
        recorder.start(QStringLiteral("sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("exec 3>\"$1\"; part=$(( $(stat -c %s \"$2\") / 3 + 1 ));"
                                       "dd if=\"$2\" bs=$part count=1 >&3 2>/dev/null;"
                                       "[ \"$5\" = backdated ] && touch -d \"@$(( $(date +%s) - 60 ))\" \"$1\";"
                                       "touch \"$6\"; sleep $4;"
                                       "dd if=\"$2\" bs=$part skip=1 count=1 >&3 2>/dev/null; sleep $4;"
                                       "dd if=\"$2\" bs=$part skip=2 >&3 2>/dev/null; sleep 1;"
                                       "touch \"$3\"; exec 3>&-"),
                        QStringLiteral("recorder"), rec(name), clip, closing(), QString::number(pauseSeconds),
                        firstChunk == FirstChunk::Backdated ? QStringLiteral("backdated") : QStringLiteral("-"),
                        firstChunkWritten()});
        ASSERT_TRUE(recorder.waitForStarted());
    }
    QString closing() const { return program.native(QStringLiteral("closing")); }
    QString firstChunkWritten() const { return program.native(QStringLiteral("first-chunk")); }

    // The source is never deleted while the recorder holds it; once it is
    // closed, the whole recording is converted (and deleted, with delete
    // on). Without an early conversion, nothing is converted before the close.
    enum class Early { NotConverted, MayBeConverted };
    void expectWholeRecordingAfterTheClose(const QString& name, const QString& output, bool deleteOn,
                                           Early early = Early::NotConverted)
    {
        bool convertedEarly = false;
        bool deletedEarly = false;
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(firstChunkWritten()); }));
        ASSERT_TRUE(program.waitFor([&] {
            const bool closed = QFile::exists(closing());
            convertedEarly = convertedEarly || (QFile::exists(rec(output)) && !closed);
            deletedEarly = deletedEarly || (!QFile::exists(rec(name)) && !closed);
            return closed && hasBytes(rec(output)) && QFile::exists(rec(name)) != deleteOn
                && probeMedia(rec(output)).streams.size() == 2
                && std::abs(probeMedia(rec(output)).streams[0].seconds - kClipSeconds) < 0.5;
        }, 120000)) << program.output().toStdString() << program.errors().toStdString() << program.log().toStdString();
        EXPECT_FALSE(deletedEarly) << "deleted while the recorder was still writing";
        if (early == Early::NotConverted) {
            EXPECT_FALSE(convertedEarly) << "converted while the recorder was still writing";
        }
        EXPECT_TRUE(program.output().contains(QStringLiteral("Wait until reconding finish of C:\\Rec\\") + name));
    }

    std::optional<TestAccount> account;
    ProgramFolder program;
    QProcess recorder;
    QString clip;
};

// Pauses of three quiet periods with the file open: the watch saw the
// writes, so the file is written until its recorder closes it.
TEST_F(RecorderAccountsTest, WithoutLeasesTheFolderWatchWaitsForTheRecorder)
{
    program.writeSettings({{11, QStringLiteral("1")}});
    program.setQuietSeconds(3);
    program.runAs(*account);
    program.start();
    startRecorder(QStringLiteral("live.mpg"), 9);
    expectWholeRecordingAfterTheClose(QStringLiteral("live.mpg"), QStringLiteral("live.wmv"), true);
    EXPECT_TRUE(program.log().contains(QStringLiteral("folder watch"))) << program.log().toStdString();
}

// A file that was open before the program started and looks quiet may be
// converted, but it is not deleted before its recorder is seen to close it;
// what it records after that is converted again.
TEST_F(RecorderAccountsTest, AProgramStartedWhileARecordingIsOpenDeletesNothingUntilItCloses)
{
    program.writeSettings({{11, QStringLiteral("1")}});
    program.setQuietSeconds(3);
    program.runAs(*account);
    startRecorder(QStringLiteral("live.mpg"), 9, FirstChunk::Backdated);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(firstChunkWritten()); }));
    program.start();
    expectWholeRecordingAfterTheClose(QStringLiteral("live.mpg"), QStringLiteral("live.wmv"), true,
                                      Early::MayBeConverted);
}

TEST_F(RecorderAccountsTest, WithCapLeaseTheLeaseWaitsForTheRecorder)
{
    // An installed program has the capability from its package, for the
    // members of the group tapemill; the build's is given it on a copy, as
    // the install step does.
    QString capable = qEnvironmentVariable("TAPEMILL_PROGRAM");
    QList<gid_t> groups;
    if (const group* leaseGroup = ::getgrnam("tapemill"); leaseGroup && !capable.isEmpty())
        groups.append(leaseGroup->gr_gid);
    if (capable.isEmpty()) {
        capable = QStringLiteral(TAPEMILL_CAPABLE_PROGRAM);
        QDir().mkpath(QFileInfo(capable).path());
        QFile::remove(capable);
        ASSERT_TRUE(QFile::copy(programUnderTest(), capable));
        if (QProcess::execute(QStringLiteral("setcap"), {QStringLiteral("cap_lease+ep"), capable}) != 0)
            GTEST_SKIP() << "this file system takes no file capabilities";
    }
    program.runAs(*account, capable, groups);
    program.start();
    startRecorder(QStringLiteral("live.mpg"), 8);
    expectWholeRecordingAfterTheClose(QStringLiteral("live.mpg"), QStringLiteral("live.wmv"), false);
    EXPECT_TRUE(program.log().contains(QStringLiteral("CAP_LEASE"))) << program.log().toStdString();
}

TEST_F(RecorderAccountsTest, FilesThatAreNoRecordingsHoldNothingBack)
{
    program.runAs(*account);
    const QByteArray secret = QFile::encodeName(rec(QStringLiteral("secret.mpg")));
    QFile(rec(QStringLiteral("secret.mpg"))).open(QIODevice::WriteOnly);
    ::chmod(secret.constData(), 0600);
    ASSERT_EQ(::mkfifo(QFile::encodeName(rec(QStringLiteral("fifo.mpg"))).constData(), 0644), 0);
    QFile::link(QStringLiteral("/dev/null"), rec(QStringLiteral("device.mpg")));
    QFile::link(QStringLiteral("/proc/self/fd/0"), rec(QStringLiteral("terminal.mpg")));
    QFile::link(rec(QStringLiteral("loop.mpg")), rec(QStringLiteral("loop.mpg")));
    placeOldClip(QStringLiteral("news.mpg"));
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return hasBytes(rec(QStringLiteral("news.wmv"))); }))
        << program.output().toStdString() << program.errors().toStdString();
    program.runFor(3000); // a tick or two more, to see that nothing waits for them
    EXPECT_FALSE(program.output().contains(QStringLiteral("Wait until"))) << program.output().toStdString();
    for (const char* name : {"secret.mpg", "fifo.mpg", "device.mpg", "terminal.mpg", "loop.mpg"}) {
        EXPECT_EQ(program.log().count(QStringLiteral("Passed over C:\\Rec\\") + QLatin1String(name)), 1)
            << name << "\n" << program.log().toStdString();
        EXPECT_FALSE(QFile::exists(rec(QString::fromLatin1(name).replace(QStringLiteral(".mpg"), QStringLiteral(".wmv")))));
    }
}

// As root the program owns what it probes, so it takes leases, which a
// writer opening the file breaks.
TEST(LeaseBreakTest, WritersOpeningFilesInALoopNeverEndTheProgram)
{
    ProgramFolder program;
    program.writeSettings();
    const QString rec = program.native(QStringLiteral("c/Rec/"));
    for (const char* name : {"a.mpg", "b.mpg", "c.mpg"})
        QFile(rec + QLatin1String(name)).open(QIODevice::WriteOnly);
    program.start();
    QProcess opener;
    opener.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("end=$(( $(date +%s) + 30 )); while [ $(date +%s) -lt $end ]; do "
                                                       "for f in \"$@\"; do : >> \"$f\"; done; done"),
                                        QStringLiteral("opener"), rec + QStringLiteral("a.mpg"),
                                        rec + QStringLiteral("b.mpg"), rec + QStringLiteral("c.mpg")});
    ASSERT_TRUE(opener.waitForStarted());
    ASSERT_TRUE(opener.waitForFinished(90000));
    ASSERT_EQ(program.process().state(), QProcess::Running) << "exit status " << program.process().exitCode();
    makeMpeg2Clip(rec + QStringLiteral("next.mpg"), ClipContent::VideoAndAudio, kClipSeconds);
    EXPECT_TRUE(program.waitFor([&] { return hasBytes(rec + QStringLiteral("next.wmv")); }))
        << program.output().toStdString() << program.errors().toStdString();
    program.kill();
}

} // namespace
} // namespace tapemill::test
