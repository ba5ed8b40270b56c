/*
 * End-to-end tests that run the program from a ProgramFolder, with its standard output a pipe that
 * is full and unread or that has lost its reader, and that send it SIGTERM or SIGHUP. They check
 * that conversions go on, that each signal gives a normal exit with code 0 and a log line, and
 * that no hidden .tapemill-*.part file is left in the recording folder or on the card. TearDown
 * kills a program still running after a failed assertion and closes any pipe end still open.
 */
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace tapemill::test {
namespace {

// The program on a console that does not take its output, and the signals
// that end it.
class ConsoleSignalsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
        // A value of -1 marks an end already closed or never opened.
        for (const int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
    }

    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    bool waitForLog(const QString& text)
    {
        return program.waitFor([&] { return program.log().contains(text); });
    }
    std::string report() const { return (program.output() + program.errors() + program.log()).toStdString(); }
    // Sends the signal straight to the process, for signals QProcess has no call for.
    void signalProgram(int signal) { ::kill(pid_t(program.process().processId()), signal); }

    // The program's standard output becomes a pipe that is full before the
    // program starts and that nobody reads.
    void giveAFullPipeAsOutput()
    {
        // O_CLOEXEC keeps the pipe's own descriptors out of the program; the dup2 below gives it a
        // standard output that stays open across exec.
        ASSERT_EQ(::pipe2(m_pipe, O_CLOEXEC), 0);
        ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
        const QByteArray filler(4096, 'x');
        while (::write(m_pipe[1], filler.constData(), size_t(filler.size())) > 0) {
        }
        ::fcntl(m_pipe[1], F_SETFL, 0); // a writer that waits, as a shell gives it
        const int writeEnd = m_pipe[1];
        // Runs in the child after fork and before exec, so only the program's standard output is
        // replaced.
        program.process().setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }

    // The part files in a folder: hidden, so listed with them.
    static QStringList partFiles(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral(".tapemill-*.part")}, QDir::Files | QDir::Hidden);
    }

    ProgramFolder program;
    int m_pipe[2] = {-1, -1};
};

TEST_F(ConsoleSignalsTest, AnUnreadOutputStopsNoWorkAndSigtermStillEndsTheProgram)
{
    giveAFullPipeAsOutput();
    // Three conversions finish while every write to standard output would block, so writing
    // statuses must not hold up the work.
    for (const char* name : {"one.mpg", "two.mpg", "three.mpg"})
        makeMpeg2Clip(rec(QLatin1String(name)), ClipContent::VideoAndAudio, 2);
    program.writeSettings();
    program.start();
    for (const char* name : {"one", "two", "three"})
        ASSERT_TRUE(waitForLog(QStringLiteral("Converted C:\\Rec\\%1.mpg").arg(QLatin1String(name)))) << report();

    // Sends SIGTERM.
    program.terminate();
    ASSERT_TRUE(program.waitForExit()) << report();
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.log().contains(QStringLiteral("Received SIGTERM: the program ends."))) << report();
}

TEST_F(ConsoleSignalsTest, SighupDuringAConversionEndsItAndLeavesNoPartFile)
{
    // A 10-second clip keeps the conversion running long enough for the signal to come during it.
    makeMpeg2Clip(rec(QStringLiteral("long.mpg")), ClipContent::VideoAndAudio, 10);
    program.writeSettings();
    program.start();
    // Waits until a part file exists, so the signal surely arrives mid-conversion.
    ASSERT_TRUE(program.waitFor([&] { return !partFiles(rec(QString())).isEmpty(); })) << report();

    signalProgram(SIGHUP);
    ASSERT_TRUE(program.waitForExit()) << report();
    // A normal exit shows the program handled the signal rather than being killed by it.
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "not killed by the signal";
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.log().contains(QStringLiteral("Received SIGHUP: the program ends."))) << report();
    EXPECT_EQ(partFiles(rec(QString())), QStringList()) << report();
}

TEST_F(ConsoleSignalsTest, SigtermWhileACardCopyIsPreparedLeavesNoPartFileOnTheCard)
{
    // With D: removable and these settings, the program goes on to a card copy to D:, as the
    // awaited status shows.
    program.declareRemovable(u'D');
    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 2);
    program.writeSettings({{4, QStringLiteral("1")}, {5, QStringLiteral("D")}});
    program.start();
    // The signal comes after the preparing status, while the card copy is about to start.
    ASSERT_TRUE(program.waitFor([&] {
        return program.output().contains(QStringLiteral("Preparing transferring to a memory card."));
    })) << report();

    program.terminate();
    ASSERT_TRUE(program.waitForExit()) << report();
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.log().contains(QStringLiteral("Received SIGTERM: the program ends."))) << report();
    // Nothing partly written is left on the card.
    EXPECT_EQ(partFiles(program.native(QStringLiteral("d"))), QStringList()) << report();
}

TEST_F(ConsoleSignalsTest, AClosedOutputIsLoggedOnceAndTheWorkGoesOn)
{
    // A blocking pipe, read by no one and then closed.
    ASSERT_EQ(::pipe2(m_pipe, O_CLOEXEC), 0);
    const int writeEnd = m_pipe[1];
    program.process().setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 2);
    program.writeSettings();
    program.start();
    ::close(std::exchange(m_pipe[0], -1)); // the reader goes away

    ASSERT_TRUE(waitForLog(QStringLiteral("Converted C:\\Rec\\news.mpg"))) << report();
    // Writes to a pipe with no reader raise SIGPIPE; the program must ignore it and go on.
    EXPECT_EQ(program.process().state(), QProcess::Running) << "SIGPIPE must not end it";
    // Only the first failed write is logged, not one per status.
    EXPECT_EQ(program.log().count(QStringLiteral("Standard output went away")), 1) << report();
}

} // namespace
} // namespace tapemill::test
