/*
 * End-to-end tests of what the program logs for a conversion that succeeds, one the encoder
 * refuses, and a card copy that fails, and of how it shows progress with and without a terminal.
 * Each test makes an MPEG-2 clip in the recording folder, writes settings, starts the program and
 * waits for a log line. The card cases mount a small tmpfs on the d folder, which needs root, and
 * skip otherwise. TearDown kills the program and unmounts a card that a test left mounted.
 */
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

// What the log says of each outcome, and what a run shows of its progress.
class ConversionLogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
        // Only set while a tmpfs is mounted, so a failed assertion does not leave it behind.
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {program.native(QStringLiteral("d"))});
    }

    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    bool waitForLog(const QString& text)
    {
        return program.waitFor([&] { return program.log().contains(text); });
    }
    std::string report() const { return (program.output() + program.errors() + program.log()).toStdString(); }
    // Drive D: as a small memory card of its own file system.
    bool mountCard(const QString& options)
    {
        // A tmpfs named tapemill-card with the given options, such as size or ro, is mounted over
        // the d folder; this fails without root.
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                              QStringLiteral("-o"), options, QStringLiteral("tapemill-card"),
                                                              program.native(QStringLiteral("d"))})
            == 0;
        // D: is declared removable whether or not the mount worked; the caller skips on failure.
        program.declareRemovable(u'D');
        return mounted;
    }

    ProgramFolder program;
    bool mounted = false;
};

TEST_F(ConversionLogTest, ASuccessIsLoggedWithItsFigures)
{
    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 3);
    // With this setting the run ends by deleting the source, the line the test waits for.
    program.writeSettings({{11, QStringLiteral("1")}});
    program.start();
    ASSERT_TRUE(waitForLog(QStringLiteral("Deleted the source C:\\Rec\\news.mpg."))) << report();
    // Captures the byte count after a duration of 3 point something seconds and compares it with
    // the output's size on disk.
    const QRegularExpression converted(QStringLiteral(
        "Converted C:\\\\Rec\\\\news\\.mpg into C:\\\\Rec\\\\news\\.wmv: 3\\.\\d s of recording, (\\d+) bytes, encoded in"));
    const QRegularExpressionMatch match = converted.match(program.log());
    ASSERT_TRUE(match.hasMatch()) << report();
    EXPECT_EQ(match.captured(1).toLongLong(), QFile(rec(QStringLiteral("news.wmv"))).size());
    // The program says at start how it sees writers, naming read leases.
    EXPECT_TRUE(program.log().contains(QStringLiteral("read leases"))) << "how writers are seen, said at start";
}

TEST_F(ConversionLogTest, ASessionTheEncoderRefusesIsLoggedWithItsReasonAndMarksNothing)
{
    // A session the encoder cannot take: a picture 100000 pixels wide.
    program.editSession(QStringLiteral("PPC2002SMALL.WME"), [](QString& text) {
        // A width of 100000 pixels makes the encoder refuse the session.
        text.replace(QStringLiteral("width=\"240\""), QStringLiteral("width=\"100000\""));
    });

    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 2);
    program.writeSettings();
    program.start();
    ASSERT_TRUE(waitForLog(QStringLiteral("Cannot convert C:\\Rec\\news.mpg for now: "))) << report();
    EXPECT_TRUE(program.log().contains(QStringLiteral("PPC2002SMALL.WME"))) << "the reason names the session: " << report();
    // No output is made, and the message says "for now", so the recording may be tried again.
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("news.wmv")))) << "the recording is not at fault";
}

TEST_F(ConversionLogTest, ACardThatIsFullOrReadOnlyKeepsTheSource)
{
    const struct {
        const char* name;
        const char* options;
        const char* logged;
    } cases[] = {
        {"full", "size=16k", "Not copied C:\\Rec\\news.wmv to D:\\: D:\\ has 0 MB free"},
        {"read-only", "size=16m,ro", "Copying C:\\Rec\\news.wmv to D:\\news.wmv failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!mountCard(QString::fromLatin1(c.options)))
            GTEST_SKIP() << "needs root to mount a small file system as a card";
        makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 3);
        program.writeSettings({{4, QStringLiteral("1")}, {5, QStringLiteral("D")}, {11, QStringLiteral("1")}});
        program.start();
        ASSERT_TRUE(waitForLog(QStringLiteral("Kept the source C:\\Rec\\news.mpg"))) << report();
        EXPECT_TRUE(program.log().contains(QString::fromLatin1(c.logged))) << report();
        EXPECT_TRUE(QFile::exists(rec(QStringLiteral("news.mpg"))));
        EXPECT_FALSE(QFile::exists(program.native(QStringLiteral("d/news.wmv"))));
        // Each case is undone by hand: the program stopped, the card unmounted, the output and log
        // removed, so the next case's wait sees only its own lines.
        program.kill();
        QProcess::execute(QStringLiteral("umount"), {program.native(QStringLiteral("d"))});
        mounted = false;
        QFile::remove(rec(QStringLiteral("news.wmv")));
        QFile::remove(program.native(QStringLiteral("c/Tapemill/Tapemill.log")));
    }
}

TEST_F(ConversionLogTest, ProgressShowsOnATerminalAndStatusesStayAsTheyWere)
{
    // A 20-second clip gives enough progress updates to see more than one percentage.
    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 20);
    program.writeSettings();
    // Without a terminal: the statuses alone, each on a line of its own.
    program.start();
    // Waits for "already converted" to appear twice, by which point the conversion is over.
    ASSERT_TRUE(program.waitFor([&] { return program.output().count(QStringLiteral("already converted")) >= 2; }))
        << report();
    // Each line is a time, one of the four status words and the text.
    const QRegularExpression statusLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (idle|busy|transfer|stopped) \\S"));
    for (const QString& line : program.output().split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(statusLine.match(line).hasMatch()) << line.toStdString();
    program.kill();

    // On a terminal: one progress line written over in place, up to 100%.
    QFile::remove(rec(QStringLiteral("news.wmv")));
    QProcess onTerminal;
    onTerminal.setProcessEnvironment(program.process().processEnvironment());
    // script runs the program with --headless under a pseudo terminal, -c naming the command, and
    // throws the transcript away in /dev/null; what is read here is the terminal's output.
    onTerminal.start(QStringLiteral("script"),
                     {QStringLiteral("-qfec"), program.process().program() + QStringLiteral(" --headless"),
                      QStringLiteral("/dev/null")});
    QByteArray shown;
    // Polls in 50 ms reads, gathering everything the terminal has shown so far.
    const bool converted = waitUntil([&] {
        onTerminal.waitForReadyRead(50);
        shown += onTerminal.readAllStandardOutput();
        return shown.count("already converted") >= 2;
    });
    onTerminal.kill();
    onTerminal.waitForFinished();
    ASSERT_TRUE(converted) << shown.toStdString();
    // Each carriage return starts a rewrite of the line; a progress part begins with ESC[K, which
    // clears the rest of the line, then the percentage.
    const QList<QByteArray> progress = shown.split('\r');
    QList<int> percents;
    for (const QByteArray& part : progress) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^\\033\\[K(\\d+)%")).match(QString::fromUtf8(part));
        if (match.hasMatch())
            percents.append(match.captured(1).toInt());
    }
    ASSERT_GE(percents.size(), 2) << shown.toStdString();
    // Percentages never go down and end at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
}

} // namespace
} // namespace tapemill::test
