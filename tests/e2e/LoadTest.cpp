// A target folder of 10,000 movie files, 200 of them to convert in one run:
// the program's memory and open file descriptors stay level.
#include "Catalogue.h"
#include "FolderInvariants.h"
#include "MediaSamples.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace tapemill::test {
namespace {

constexpr int kFiles = 10000;
constexpr int kToConvert = 200;
constexpr int kFirstBatch = 20;
constexpr int kClipSeconds = 1;
constexpr int kFdTolerance = 2;
#ifdef TAPEMILL_SANITIZE
// Under AddressSanitizer freed memory waits in a quarantine before it is used
// again, and every block carries red zones and shadow memory: the same work
// keeps about twice the resident memory, so the bound is twice the plain one.
constexpr qint64 kMemoryGrowthLimitKb = 2 * 20 * 1024;
#else
constexpr qint64 kMemoryGrowthLimitKb = 20 * 1024;
#endif

struct Usage {
    qint64 residentKb = 0;
    int openFiles = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                usage.residentKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    usage.openFiles = static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                           .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                           .size());
    return usage;
}

QString newName(int i)
{
    return QStringLiteral("new-%1").arg(i, 3, 10, QChar(u'0'));
}

class LoadTest : public ::testing::Test {
protected:
    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }

    // Files that need no conversion: each has its (placeholder) output.
    void addConvertedFiles(int count) const
    {
        for (int i = 0; i < count; ++i) {
            const QString base = QStringLiteral("old-%1").arg(i, 4, 10, QChar(u'0'));
            QFile movie(rec(base + QStringLiteral(".mpg")));
            ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
            movie.write("recorded long ago");
            QFile output(rec(base + QStringLiteral(".wmv")));
            ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        }
    }

    // Copies of the clip appear whole: written beside the folder, then moved in.
    void addClips(const QString& clip, int from, int to) const
    {
        for (int i = from; i < to; ++i) {
            const QString staged = program.native(QStringLiteral("c/staged.mpg"));
            ASSERT_TRUE(QFile::copy(clip, staged));
            ASSERT_TRUE(QFile::rename(staged, rec(newName(i) + QStringLiteral(".mpg"))));
        }
    }

    // The given number of files were converted and the program is idle again.
    bool waitUntilConverted(int count, int deadlineMs)
    {
        const QString converting = GetRcText(MessageId::Converting, {QStringLiteral("|")}).section(u'|', 0, 0);
        const QString idle = GetRcText(MessageId::AllConverted, {QStringLiteral("C:\\Rec"), GetRcString(MessageId::ExtensionFirst)});
        return program.waitFor(
            [&] {
                const QString text = program.output();
                return text.count(converting) == count && text.lastIndexOf(idle) > text.lastIndexOf(converting)
                    && hasBytes(rec(newName(count - 1) + QStringLiteral(".wmv")));
            },
            deadlineMs);
    }

    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
    }

    ProgramFolder program;
};

TEST_F(LoadTest, TwoHundredConversionsAmongTenThousandFilesKeepMemoryAndFilesLevel)
{
    const QString clip = program.native(QStringLiteral("clip.mpg"));
    makeMpeg2Clip(clip, ClipContent::VideoAndAudio, kClipSeconds);
    addConvertedFiles(kFiles - kToConvert);
    addClips(clip, 0, kFirstBatch);
    program.writeSettings();

    QElapsedTimer elapsed;
    elapsed.start();
    program.start();
    ASSERT_TRUE(waitUntilConverted(kFirstBatch, 240000)) << program.errors().toStdString();
    const qint64 firstBatchMs = elapsed.restart();
    const Usage first = usageOf(program.process().processId());

    // The rest arrive while the program watches the folder, as recordings do.
    addClips(clip, kFirstBatch, kToConvert);
    ASSERT_TRUE(waitUntilConverted(kToConvert, 600000)) << program.errors().toStdString();
    const qint64 restMs = elapsed.elapsed();
    const Usage last = usageOf(program.process().processId());

    std::cout << "folder of " << kFiles << " movie files, " << kToConvert << " converted\n"
              << "  after conversion " << kFirstBatch << ": VmRSS " << first.residentKb << " kB, "
              << first.openFiles << " open fds (" << firstBatchMs << " ms from start)\n"
              << "  after conversion " << kToConvert << ": VmRSS " << last.residentKb << " kB, " << last.openFiles
              << " open fds (" << restMs << " ms for the other " << kToConvert - kFirstBatch << ", "
              << restMs / (kToConvert - kFirstBatch) << " ms each)\n";
    EXPECT_NEAR(last.openFiles, first.openFiles, kFdTolerance);
    EXPECT_LT(last.residentKb - first.residentKb, kMemoryGrowthLimitKb);

    for (int i = 0; i < kToConvert; ++i) {
        const QString output = newName(i) + QStringLiteral(".wmv");
        EXPECT_TRUE(isCompleteOutput(rec(output), kClipSeconds)) << output.toStdString();
    }
    EXPECT_EQ(visibleFiles(program.native(QStringLiteral("c/Rec")), QStringLiteral("*.mpg")).size(), kFiles);
}

} // namespace
} // namespace tapemill::test
