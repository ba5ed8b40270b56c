#include "FakeClock.h"
#include "FileIdentity.h"
#include "LinuxDriveMap.h"
#include "LinuxWriterDetection.h"
#include "PosixFiles.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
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
    QStringList writeOldRecordings(const QString& folder, int count)
    {
        QDir().mkpath(path(folder));
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names.append(QStringLiteral("r%1.mpg").arg(i));
            writeOld(folder + u'/' + names.last());
        }
        return names;
    }
    void append(const QString& name, const QByteArray& bytes = "more")
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }

    // A look over a folder as the polling cycle takes it: the names it looks
    // at, up to the first writer, which it names.
    struct Look {
        QStringList lookedAt;
        QString writer;
    };
    Look lookOver(LinuxWriterDetection& detection, const QString& folder, const QStringList& names)
    {
        const QString native = path(folder);
        detection.refresh(native);
        Look look;
        for (const QString& name : detection.namesToLookAt(native, names)) {
            look.lookedAt.append(name);
            if (detection.look(native, name).check == WriterCheck::Writer) {
                look.writer = name;
                break;
            }
        }
        return look;
    }
    static quint64 calls(const LinuxWriterDetection& detection)
    {
        return detection.fileCalls().stats + detection.fileCalls().opens;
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

// Once every file has its verdict, a look over a quiet folder takes none
// again and makes no call for any file; a file that an event touches is
// looked at alone.
TEST_F(WriterDetectionTest, AQuietWatchedFolderIsLookedOverWithoutACallPerFile)
{
    for (const bool leases : {true, false}) {
        SCOPED_TRACE(leases ? "with leases" : "without leases");
        const QString folder = leases ? QStringLiteral("leases") : QStringLiteral("watch");
        const QStringList names = writeOldRecordings(folder, 20);
        LinuxWriterDetection detection(clock, leases);
        EXPECT_EQ(lookOver(detection, folder, names).lookedAt, names) << "the first look takes every file";
        const quint64 afterFirstLook = calls(detection);
        for (int tick = 0; tick < 5; ++tick) {
            clock.advanceMs(2000);
            EXPECT_TRUE(lookOver(detection, folder, names).lookedAt.isEmpty());
        }
        EXPECT_EQ(calls(detection), afterFirstLook);

        append(folder + QStringLiteral("/r7.mpg"));
        clock.advanceMs(2000);
        const Look touched = lookOver(detection, folder, names);
        EXPECT_EQ(touched.lookedAt, QStringList{QStringLiteral("r7.mpg")});
        EXPECT_EQ(touched.writer, QStringLiteral("r7.mpg")) << "closed just now";
        clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
        EXPECT_EQ(lookOver(detection, folder, names).writer, QString());
        EXPECT_TRUE(lookOver(detection, folder, names).lookedAt.isEmpty());
    }
}

// The settle time and the quiet period run out on the clock: the file is
// not looked at again for them.
TEST_F(WriterDetectionTest, VerdictsThatWaitOnTheClockAreDecidedWithoutLookingAgain)
{
    const struct {
        bool leases;
        const char* folder;
        int seconds; // until the verdict ends
    } cases[] = {
        {true, "leases", WriterDetection::kSettleSeconds},
        {false, "watch", WriterDetection::kSettleSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromLatin1(c.folder);
        const QStringList names = writeOldRecordings(folder, 3);
        LinuxWriterDetection detection(clock, c.leases);
        lookOver(detection, folder, names);
        append(folder + QStringLiteral("/r1.mpg"));
        EXPECT_EQ(lookOver(detection, folder, names).writer, QStringLiteral("r1.mpg"));
        const quint64 afterClose = calls(detection);
        clock.advanceMs(c.seconds * 1000 - 1000);
        EXPECT_EQ(lookOver(detection, folder, names).writer, QStringLiteral("r1.mpg"));
        clock.advanceMs(1000);
        EXPECT_EQ(lookOver(detection, folder, names).writer, QString());
        EXPECT_EQ(calls(detection), afterClose);
    }

    // Without a lease, a file first seen while recent waits out the quiet
    // period from its modification time.
    LinuxWriterDetection watch(clock, false);
    watch.setQuietSeconds(10);
    dir.write(QStringLiteral("fresh.mpg"), "just written");
    EXPECT_EQ(lookOver(watch, {}, {QStringLiteral("fresh.mpg")}).writer, QStringLiteral("fresh.mpg"));
    const quint64 afterFirstLook = calls(watch);
    clock.advanceMs(11000);
    EXPECT_EQ(lookOver(watch, {}, {QStringLiteral("fresh.mpg")}).writer, QString());
    EXPECT_EQ(calls(watch), afterFirstLook);
}

// When the kernel drops events (its queue overflowed), the next look takes
// every file afresh, and the one after is quiet again.
TEST_F(WriterDetectionTest, LostEventsMeanOneLookAtEveryFile)
{
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int queued = limit.readAll().trimmed().toInt();
    ASSERT_GT(queued, 0);
    const QStringList names = writeOldRecordings(QStringLiteral("rec"), 5);
    LinuxWriterDetection detection(clock, false);
    lookOver(detection, QStringLiteral("rec"), names);
    ASSERT_TRUE(lookOver(detection, QStringLiteral("rec"), names).lookedAt.isEmpty());

    // Each open for writing and its close are two events that are not merged.
    const QByteArray noise = QFile::encodeName(path(QStringLiteral("rec/noise.txt")));
    for (int i = 0; i <= queued / 2; ++i)
        ::close(::open(noise.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    EXPECT_EQ(lookOver(detection, QStringLiteral("rec"), names).lookedAt, names);
    EXPECT_TRUE(lookOver(detection, QStringLiteral("rec"), names).lookedAt.isEmpty());
}

// Where no watch can be had, each tick looks at each file's size and times
// once, and opens none; a change is still seen.
TEST_F(WriterDetectionTest, WithoutAWatchEachTickLooksAtEachFileOnceAndOpensNone)
{
    const QStringList names = writeOldRecordings(QStringLiteral("rec"), 10);
    LinuxWriterDetection detection(clock, true, false);
    lookOver(detection, QStringLiteral("rec"), names);
    for (int tick = 0; tick < 3; ++tick) {
        clock.advanceMs(2000);
        const LinuxWriterDetection::FileCalls before = detection.fileCalls();
        // A tick may look twice: before its scan and in the countdown.
        EXPECT_EQ(lookOver(detection, QStringLiteral("rec"), names).lookedAt, names);
        lookOver(detection, QStringLiteral("rec"), names);
        EXPECT_EQ(detection.fileCalls().stats - before.stats, quint64(names.size()));
        EXPECT_EQ(detection.fileCalls().opens, before.opens);
    }
    append(QStringLiteral("rec/r4.mpg"));
    clock.advanceMs(2000);
    EXPECT_EQ(lookOver(detection, QStringLiteral("rec"), names).writer, QStringLiteral("r4.mpg"));
}

// A writer through another name of the file (a hard link in another folder,
// or the target of a link) raises no event in the watched folder: such a
// file is looked at on every look.
TEST_F(WriterDetectionTest, AFileWrittenThroughAnotherNameIsLookedAtOnEveryLook)
{
    for (const bool leases : {true, false}) {
        SCOPED_TRACE(leases ? "with leases" : "without leases");
        const QString folder = leases ? QStringLiteral("leases") : QStringLiteral("watch");
        const QString elsewhere = folder + QStringLiteral("-elsewhere");
        writeOldRecordings(elsewhere, 2);
        QDir().mkpath(path(folder));
        ASSERT_EQ(::link(QFile::encodeName(path(elsewhere + QStringLiteral("/r0.mpg"))).constData(),
                         QFile::encodeName(path(folder + QStringLiteral("/linked.mpg"))).constData()),
                  0);
        ASSERT_TRUE(
            QFile::link(path(elsewhere + QStringLiteral("/r1.mpg")), path(folder + QStringLiteral("/symlink.mpg"))));
        const QStringList names{QStringLiteral("linked.mpg"), QStringLiteral("symlink.mpg")};
        LinuxWriterDetection detection(clock, leases);
        ASSERT_EQ(lookOver(detection, folder, names).writer, QString());
        clock.advanceMs(2000);
        for (const QString& target : {QStringLiteral("/r0.mpg"), QStringLiteral("/r1.mpg")}) {
            SCOPED_TRACE(target.toStdString());
            QFile recorder(path(elsewhere + target));
            ASSERT_TRUE(recorder.open(QIODevice::Append));
            recorder.write("more");
            recorder.flush();
            EXPECT_FALSE(lookOver(detection, folder, names).writer.isEmpty());
        }
    }
}

// A deletion that waits for the settle time or the hour of quiet is decided
// from the clock; the file is not looked at again meanwhile.
TEST_F(WriterDetectionTest, AWaitBeforeADeletionIsDecidedFromTheClock)
{
    PosixFiles files(drives);
    LinuxWriterDetection detection(clock, false);
    const auto remove = [&](const QString& name) {
        QString problem;
        return detection.removeUnwritten(dir.path(), name, identityOf(path(name)).value(), files, &problem);
    };
    dir.write(QStringLiteral("recent.mpg"), "written before the watch");
    writeOld(QStringLiteral("closed.mpg"));
    detection.refresh(dir.path());
    append(QStringLiteral("closed.mpg"));
    EXPECT_EQ(remove(QStringLiteral("recent.mpg")), RemoveOutcome::Held) << "no close seen";
    EXPECT_EQ(remove(QStringLiteral("closed.mpg")), RemoveOutcome::Held) << "closed just now";
    const quint64 held = calls(detection);
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000 - 1000);
    EXPECT_EQ(remove(QStringLiteral("recent.mpg")), RemoveOutcome::Held);
    EXPECT_EQ(remove(QStringLiteral("closed.mpg")), RemoveOutcome::Held);
    EXPECT_EQ(calls(detection), held);
    clock.advanceMs(1000);
    EXPECT_EQ(remove(QStringLiteral("closed.mpg")), RemoveOutcome::Removed);
    clock.advanceMs(WriterDetection::kLongQuietSeconds * 1000);
    EXPECT_EQ(remove(QStringLiteral("recent.mpg")), RemoveOutcome::Removed);
}

// A recorder that was writing before the program began, seen to write and
// close since, ends the hour's wait: its source goes after the settle time.
TEST_F(WriterDetectionTest, AWriterSeenClosingEndsTheHoursWait)
{
    PosixFiles files(drives);
    LinuxWriterDetection detection(clock, false);
    const auto remove = [&] {
        QString problem;
        return detection.removeUnwritten(dir.path(), QStringLiteral("paused.mpg"),
                                         identityOf(path(QStringLiteral("paused.mpg"))).value(), files, &problem);
    };
    dir.write(QStringLiteral("paused.mpg"), "written before the watch");
    EXPECT_EQ(remove(), RemoveOutcome::Held);
    append(QStringLiteral("paused.mpg"));
    EXPECT_EQ(remove(), RemoveOutcome::Held) << "closed just now";
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(remove(), RemoveOutcome::Removed);
}

// What was probed for a conversion is deleted only as it was: a file whose
// size, modification time or change time moved since is left alone.
TEST_F(WriterDetectionTest, ASourceThatMovedSinceItsProbeIsLeftAlone)
{
    PosixFiles files(drives);
    const struct {
        const char* name;
        std::function<void(const QByteArray&)> change;
    } cases[] = {
        {"grown.mpg", [](const QByteArray& native) { ::truncate(native.constData(), 100); }},
        {"touched.mpg", [](const QByteArray& native) { ::utime(native.constData(), nullptr); }},
        {"chmodded.mpg", [](const QByteArray& native) { ::chmod(native.constData(), 0600); }},
    };
    for (const bool leases : {true, false}) {
        LinuxWriterDetection detection(clock, leases);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (leases ? " with leases" : " without leases"));
            const QString name = QString::fromLatin1(c.name);
            writeOld(name);
            detection.refresh(dir.path()); // the watch saw it written now
            clock.advanceMs(WriterDetection::kLongQuietSeconds * 1000);
            ASSERT_EQ(detection.probe(dir.path(), name).check, WriterCheck::NoWriter);
            const FileIdentity probed = identityOf(path(name)).value();
            c.change(QFile::encodeName(path(name)));
            QString problem;
            EXPECT_EQ(detection.removeUnwritten(dir.path(), name, probed, files, &problem), RemoveOutcome::Changed);
            EXPECT_TRUE(QFile::exists(path(name)));
            ASSERT_TRUE(QFile::remove(path(name)));
        }
    }
}

// Without a lease, a file that another process opened and has not closed
// may be written without a write the watch sees (through a mapping): it is
// neither finished nor deleted until it is closed. The program's own opens
// hold nothing back.
TEST_F(WriterDetectionTest, WithoutLeasesAFileAnotherProcessHoldsOpenIsNotFinished)
{
    PosixFiles files(drives);
    const QStringList names{QStringLiteral("a.mpg")};
    const struct {
        const char* holder;
        const char* redirection; // nothing: this process holds it
        bool written;
    } cases[] = {
        {"another process, reading", "<", true},
        {"another process, for writing", ">>", true},
        {"this program", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        LinuxWriterDetection detection(clock, false);
        writeOld(QStringLiteral("a.mpg"));
        ASSERT_EQ(lookOver(detection, {}, names).writer, QString());
        clock.advanceMs(2 * WriterDetection::kDefaultQuietSeconds * 1000);
        std::optional<HolderProcess> other;
        QFile own(path(QStringLiteral("a.mpg")));
        if (c.redirection)
            other.emplace(path(QStringLiteral("a.mpg")), c.redirection);
        else
            ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(lookOver(detection, {}, names).writer.isEmpty(), !c.written);
        EXPECT_EQ(detection.probe(dir.path(), QStringLiteral("a.mpg")).check == WriterCheck::Writer, c.written);
        QString problem;
        const FileIdentity identity = identityOf(path(QStringLiteral("a.mpg"))).value();
        if (c.written) {
            EXPECT_EQ(detection.removeUnwritten(dir.path(), QStringLiteral("a.mpg"), identity, files, &problem),
                      RemoveOutcome::Held);
        }
        other.reset();
        own.close();
        detection.refresh(dir.path()); // the close is seen
        clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
        EXPECT_EQ(lookOver(detection, {}, names).writer, QString()) << "closed";
        EXPECT_EQ(detection.removeUnwritten(dir.path(), QStringLiteral("a.mpg"), identity, files, &problem),
                  RemoveOutcome::Removed);
    }
}

// What the watch saw of a file follows it when it is renamed in the folder.
TEST_F(WriterDetectionTest, ARenamedFileKeepsItsOpens)
{
    LinuxWriterDetection detection(clock, false);
    writeOld(QStringLiteral("recording.tmp"));
    detection.refresh(dir.path());
    HolderProcess writer(path(QStringLiteral("recording.tmp")), "<>");
    detection.refresh(dir.path());
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("recording.tmp")), path(QStringLiteral("recording.mpg"))));
    detection.refresh(dir.path());
    clock.advanceMs(2 * WriterDetection::kDefaultQuietSeconds * 1000);
    EXPECT_EQ(lookOver(detection, {}, {QStringLiteral("recording.mpg")}).writer, QStringLiteral("recording.mpg"));
    writer.close();
    detection.refresh(dir.path());
    clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
    EXPECT_EQ(lookOver(detection, {}, {QStringLiteral("recording.mpg")}).writer, QString());
}

// The probe before a conversion, a while after the watch saw the writer's
// last close, finds the file grown since its last probe: that is the change
// the watch saw, and its settle time is over.
TEST_F(WriterDetectionTest, AProbeAfterTheSettleTimeFindsNoWriter)
{
    for (const bool leases : {true, false}) {
        SCOPED_TRACE(leases ? "with leases" : "without leases");
        LinuxWriterDetection detection(clock, leases);
        writeOld(QStringLiteral("a.mpg"));
        ASSERT_EQ(detection.probe(dir.path(), QStringLiteral("a.mpg")).check, WriterCheck::NoWriter);
        append(QStringLiteral("a.mpg"));
        detection.refresh(dir.path());
        clock.advanceMs(WriterDetection::kSettleSeconds * 1000 + 2000);
        EXPECT_EQ(detection.probe(dir.path(), QStringLiteral("a.mpg")).check, WriterCheck::NoWriter);
    }
}

// While the program's event loop runs, events are taken in as they come:
// a close starts its settle time when it happened, not at the next look.
TEST_F(WriterDetectionTest, EventsAreDatedWhenTheyCome)
{
    for (const bool leases : {true, false}) {
        SCOPED_TRACE(leases ? "with leases" : "without leases");
        const QString folder = leases ? QStringLiteral("leases") : QStringLiteral("watch");
        const QStringList names = writeOldRecordings(folder, 1);
        LinuxWriterDetection detection(clock, leases);
        lookOver(detection, folder, names);
        ASSERT_TRUE(detection.namesToLookAt(path(folder), names).isEmpty());
        append(folder + QStringLiteral("/r0.mpg"));
        ASSERT_TRUE(waitUntil([&] { return !detection.namesToLookAt(path(folder), names).isEmpty(); }));
        clock.advanceMs(WriterDetection::kSettleSeconds * 1000);
        EXPECT_EQ(lookOver(detection, folder, names).writer, QString());
    }
}
