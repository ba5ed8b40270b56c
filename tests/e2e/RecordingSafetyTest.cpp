/*
 * Runs the real program against recordings that could be lost or overwritten, and judges each case
 * by the status output, the log and the files left in the temporary C:\Rec folder. Each test
 * places clips, writes settings through ProgramFolder, starts the program and polls with waitFor;
 * runFor then gives it a few more ticks to show that nothing further happens. Conversions are
 * counted by the word "Converting" in the status output, and an idle pass by "already converted".
 * TearDown kills a program still running, as after a failed ASSERT.
 */
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill::test {
namespace {

// The real program where a recording could be lost or a file replaced:
// names alike but for case, sources replaced meanwhile, two instances,
// session files with decoys, special files and names, outputs in the way.
class RecordingSafetyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
    }

    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    void makeClip(const QString& name, int seconds = 2) const
    {
        makeMpeg2Clip(rec(name), ClipContent::VideoAndAudio, seconds);
    }
    // Counts over the whole status output since the start, so a conversion started again on a
    // later tick counts again.
    int conversionsStarted() const { return program.output().count(QStringLiteral("Converting")); }
    // True once that many conversions have started and an "already converted" line follows the
    // last "Converting". lastIndexOf gives -1 when a word is absent, so with no "already
    // converted" yet, or with neither word, the comparison is false.
    bool idleAfter(int conversions) const
    {
        return conversionsStarted() >= conversions
            && program.output().lastIndexOf(QStringLiteral("already converted"))
            > program.output().lastIndexOf(QStringLiteral("Converting"));
    }
    // The status says why the recording waits.
    bool isHeld(const QString& name) const
    {
        return program.output().contains(QStringLiteral("C:\\Rec\\") + name + QStringLiteral(" cannot be converted for now"));
    }
    // Status output then standard error, for assertion messages.
    std::string report() const { return (program.output() + program.errors()).toStdString(); }

    ProgramFolder program;
};

// On a Windows drive the two names would be one file, so the program must take one as the other's
// output and convert only one of them.
TEST_F(RecordingSafetyTest, NamesAlikeButForCaseAreNeverDeletedOrConvertedTogether)
{
    makeClip(QStringLiteral("case.mpg"));
    makeClip(QStringLiteral("Case.mpg"), 3);
    QFile first(rec(QStringLiteral("case.mpg")));
    QFile second(rec(QStringLiteral("Case.mpg")));
    // Sizes taken before the start, to show later that the file kept was not rewritten.
    const qint64 firstSize = first.size();
    const qint64 secondSize = second.size();
    // Key 11 set to "1" turns on deleting the source, so the converted file disappears.
    program.writeSettings({{11, QStringLiteral("1")}});
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return idleAfter(1); })) << report();
    // Four more seconds of ticks, to show that the second name is not converted later.
    program.runFor(4000);
    EXPECT_EQ(conversionsStarted(), 1) << report();
    // One was converted and deleted; the other is kept as it was.
    const bool firstLeft = first.exists();
    EXPECT_NE(firstLeft, second.exists()) << report();
    EXPECT_EQ(firstLeft ? first.size() : second.size(), firstLeft ? firstSize : secondSize);
    EXPECT_EQ(program.log().count(QStringLiteral("is the output of another movie file")), 1) << program.log().toStdString();
}

TEST_F(RecordingSafetyTest, ASourceReplacedDuringItsConversionIsNeverDeletedUnconverted)
{
    makeClip(QStringLiteral("news.mpg"), 60);
    const QString replacement = program.native(QStringLiteral("replacement.mpg"));
    makeMpeg2Clip(replacement, ClipContent::VideoAndAudio, 2);
    // The larger session (MPEG Layer-3 audio enabled) takes long enough to replace the source meanwhile.
    QFile registry(program.native(QStringLiteral("c/Tapemill/Registry.ini")));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    registry.write("[Windows Media\\WMSDK\\AudioEncode]\r\n85=\r\n");
    registry.close();
    // Key 3 points the settings at the larger session file; key 11 turns on deletion.
    program.writeSettings({{3, QStringLiteral("C:\\Tapemill\\PPC2002.WME")}, {11, QStringLiteral("1")}});
    program.start();
    // The rename waits for the first "Converting", so it lands while the 60 s source is being
    // converted.
    ASSERT_TRUE(program.waitFor([&] { return conversionsStarted() == 1; })) << report();
    // An atomic move over the source, as a recorder that writes anew does.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(rec(QStringLiteral("news.mpg"))).constData()),
              0);
    // Size of the replacement, to show later that the kept file is still it.
    const qint64 replacedSize = QFile(rec(QStringLiteral("news.mpg"))).size();
    // Waits for any log line about the source, whether it was kept or deleted.
    ASSERT_TRUE(program.waitFor([&] { return program.log().contains(QStringLiteral("source C:\\Rec\\news.mpg")); }))
        << report() << program.log().toStdString();
    // The file in its place is kept, or it was converted itself before it went.
    if (QFile::exists(rec(QStringLiteral("news.mpg")))) {
        EXPECT_TRUE(program.log().contains(QStringLiteral("Kept the source C:\\Rec\\news.mpg"))) << program.log().toStdString();
        EXPECT_EQ(QFile(rec(QStringLiteral("news.mpg"))).size(), replacedSize);
    } else {
        // The output must then be of the 2 s replacement, not of the 60 s original, so the file
        // deleted was the one converted.
        const ProbedFile output = probeMedia(rec(QStringLiteral("news.wmv")));
        ASSERT_FALSE(output.streams.empty());
        EXPECT_NEAR(output.streams[0].seconds, 2, 0.5) << "the output is of the file that was deleted";
    }
}

TEST_F(RecordingSafetyTest, OneInstancePerProgramFolderHoweverItIsStarted)
{
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("already converted")); }))
        << report();

    // A second start from a shell of another environment.
    QProcess second;
    // Same program and environment, but without XDG_RUNTIME_DIR and with TMPDIR on D:, so a lock
    // kept in a runtime or temporary folder would go unseen; only the lock in the program folder
    // can stop this start.
    QProcessEnvironment environment = program.process().processEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), program.native(QStringLiteral("d")));
    second.setProcessEnvironment(environment);
    second.start(program.process().program(), {QStringLiteral("--headless")});
    // The second start must end by itself within 30 s, with status 0 and no status output.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty()) << "it ends at once, silently";
    // The killed instance leaves its lock file, which the next step replaces.
    program.kill();

    // A lock that cannot be had is no free lock.
    const QString lock = program.native(QStringLiteral("c/Tapemill/Tapemill.lock"));
    QFile::remove(lock);
    // The lock becomes a link to a file on D: that does not exist; following it would create that
    // file.
    ASSERT_TRUE(QFile::link(program.native(QStringLiteral("d/elsewhere")), lock));
    program.start();
    ASSERT_TRUE(program.waitForExit(30000));
    // Status 1, an error naming the lock, and the link's target never created.
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("Tapemill.lock"))) << report();
    EXPECT_FALSE(QFile::exists(program.native(QStringLiteral("d/elsewhere"))));
}

TEST_F(RecordingSafetyTest, ASessionFileCannotSendTheOutputElsewhere)
{
    // A decoy in a comment, as text replacement would have taken it.
    program.editSession(QStringLiteral("PPC2002SMALL.WME"), [](QString& text) {
        // The comment goes before the session element, so a program that edited the session by
        // searching its text would meet this Source and Archive first and could write its output
        // over the settings file.
        text.insert(text.indexOf(QStringLiteral("<WMEncoderSession")),
                    QStringLiteral("<!-- <Source InputSource=\"C:\\Rec\\news.mpg\"/> "
                                   "<Archive LocalFileName=\"C:\\Tapemill\\Tapemill.ini\"/> -->\r\n"));
    });
    makeClip(QStringLiteral("news.mpg"));
    // A name spelled like an XML entity, which must be taken as the literal text "&lt;" and give
    // the output "a&lt;b.wmv".
    makeClip(QStringLiteral("a&lt;b.mpg"));
    program.writeSettings();
    // The settings bytes before the run; they must be unchanged afterwards, so the decoy Archive
    // was never written.
    const QByteArray settings = program.settingsText();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return idleAfter(2); })) << report();
    program.runFor(4000);
    EXPECT_EQ(program.settingsText(), settings);
    EXPECT_EQ(conversionsStarted(), 2) << "each converted once: " << report();
    for (const char* output : {"news.wmv", "a&lt;b.wmv"}) {
        const ProbedFile probed = probeMedia(rec(QString::fromLatin1(output)));
        ASSERT_FALSE(probed.streams.empty()) << output;
        // Each output must carry wmv2 video, so it is a real conversion by the session.
        EXPECT_EQ(probed.streams[0].codec, QStringLiteral("wmv2")) << output;
    }
}

TEST_F(RecordingSafetyTest, SpecialFilesAndLongNamesNeitherHangNorBlock)
{
    // A reader opening a FIFO blocks until a writer comes; this one must neither stall the program
    // nor appear in its status.
    ASSERT_EQ(::mkfifo(QFile::encodeName(rec(QStringLiteral("fifo.mpg"))).constData(), 0644), 0);
    // 251 characters and ".mpg" make a name of 255, the longest most Linux file systems take; the
    // ".wmv" output has the same length.
    const QString longName = QString(251, u'x') + QStringLiteral(".mpg");
    makeClip(longName);
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return hasBytes(rec(QString(251, u'x') + QStringLiteral(".wmv"))); })) << report();
    EXPECT_FALSE(program.output().contains(QStringLiteral("fifo.mpg"))) << report();
    program.terminate();
    ASSERT_TRUE(program.waitForExit(30000));

    // Settings that are a FIFO: refused at once, not waited for.
    QFile::remove(program.native(QStringLiteral("c/Tapemill/Tapemill.ini")));
    // Opening this FIFO to read would block until a writer comes, so start-up must refuse it and
    // exit non-zero within 30 s.
    ASSERT_EQ(::mkfifo(QFile::encodeName(program.native(QStringLiteral("c/Tapemill/Tapemill.ini"))).constData(), 0644), 0);
    program.start();
    ASSERT_TRUE(program.waitForExit(30000)) << "start-up hangs on the settings file";
    EXPECT_NE(program.process().exitCode(), 0);
}

TEST_F(RecordingSafetyTest, EveryNameARecorderCanGiveIsConvertedAndLoggedOnItsOwnLine)
{
    // Names as bytes: programme titles with characters Windows refuses,
    // a backslash, a line break that would forge a log line, placeholders
    // of a formatter, and two names that differ only in bytes that are no
    // UTF-8.
    const QByteArray names[] = {
        "News: Late Edition.mpg",
        "Who Wants to Be a Millionaire?.mpg",
        "a*b\"c<d>e|f.mpg",
        "back\\slash.mpg",
        "line\n2026-01-01 00:00:00 Deleted the source C:\\Rec\\other.mpg.mpg",
        "pct%1%2.mpg",
        "caf\xe9.mpg",
        "caf\xe8.mpg",
    };
    // Hard links give every name the same clip without copying; the clip itself is then unlinked
    // so that only the odd names remain.
    makeClip(QStringLiteral("clip.mpg"));
    const QByteArray clip = QFile::encodeName(rec(QStringLiteral("clip.mpg")));
    const QByteArray folder = QFile::encodeName(rec(QString()));
    // chopped(3) drops "mpg" and "wmv" is appended, keeping the dot and every byte of the name as
    // given.
    const auto output = [&](const QByteArray& name) { return folder + name.chopped(3) + "wmv"; };
    // Qt cannot remove names that are no UTF-8: the test does.
    struct RemoveAtEnd {
        // The guard's destructor runs the removal even when an ASSERT returns early from the test.
        std::function<void()> remove;
        ~RemoveAtEnd() { remove(); }
    } removeAtEnd{[&] {
        for (const QByteArray& name : names) {
            ::unlink((folder + name).constData());
            ::unlink(output(name).constData());
        }
    }};
    for (const QByteArray& name : names)
        ASSERT_EQ(::link(clip.constData(), (folder + name).constData()), 0) << name.constData();
    ASSERT_EQ(::unlink(clip.constData()), 0);
    // Checked with stat on raw bytes, because the names that are no UTF-8 cannot be given to Qt.
    const auto converted = [&](const QByteArray& name) {
        struct stat st {};
        return ::stat(output(name).constData(), &st) == 0 && st.st_size > 0;
    };

    program.writeSettings();
    program.start();
    // Up to 300 s for all eight names to have non-empty outputs.
    ASSERT_TRUE(program.waitFor([&] { return std::all_of(std::begin(names), std::end(names), converted); }, 300000))
        << report();
    const QStringList lines = program.log().split(u'\n', Qt::SkipEmptyParts);
    // Every log line must start with a timestamp, so the name holding a line break cannot have
    // started a line of its own.
    for (const QString& line : lines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ")).match(line).hasMatch())
            << "a line that no log write began: " << line.toStdString();
    // The backslash, the line feed and the bytes that are no UTF-8 are expected as <0x..> with
    // their hexadecimal value, the formatter placeholders unchanged; each expected text must occur
    // exactly once.
    const struct {
        QString logged;
    } expected[] = {
        {QStringLiteral("Converted C:\\Rec\\News: Late Edition.mpg into C:\\Rec\\News: Late Edition.wmv")},
        {QStringLiteral("Converted C:\\Rec\\back<0x5C>slash.mpg into")},
        {QStringLiteral("Converted C:\\Rec\\line<0x0A>2026-01-01 00:00:00 Deleted")},
        {QStringLiteral("Converted C:\\Rec\\pct%1%2.mpg into C:\\Rec\\pct%1%2.wmv: ")},
        {QStringLiteral("Converted C:\\Rec\\caf<0xE9>.mpg into")},
        {QStringLiteral("Converted C:\\Rec\\caf<0xE8>.mpg into")},
    };
    for (const auto& e : expected)
        EXPECT_EQ(program.log().count(e.logged), 1) << e.logged.toStdString() << "\n" << program.log().toStdString();
}

TEST_F(RecordingSafetyTest, AnOutputThatCannotBeWrittenIsNotEncodedOnEveryTick)
{
    makeClip(QStringLiteral("news.mpg"));
    // A folder at the output's path, which the program can neither write as a file nor may remove.
    QDir().mkpath(rec(QStringLiteral("news.wmv")));
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return isHeld(QStringLiteral("news.mpg")); })) << report();
    program.runFor(6000);
    // Over 6 s of further ticks, one start and one log line: the held recording is not encoded
    // again on each tick.
    EXPECT_EQ(conversionsStarted(), 1) << report();
    EXPECT_EQ(program.log().count(QStringLiteral("Cannot convert C:\\Rec\\news.mpg for now")), 1)
        << program.log().toStdString();
    EXPECT_TRUE(QFile::exists(rec(QStringLiteral("news.mpg"))));
    EXPECT_TRUE(QFileInfo(rec(QStringLiteral("news.wmv"))).isDir()) << "nothing of another's is touched";
}

TEST_F(RecordingSafetyTest, AFolderTheProgramMayNotWriteHoldsTheRecordingUntilItMay)
{
    const auto account = TestAccount::make();
    if (!account)
        GTEST_SKIP() << "needs root to run the program as an account that may not write the folder";
    makeClip(QStringLiteral("news.mpg"));
    program.writeSettings();
    program.runAs(*account);
    // The account owns the program folder, so it can keep its settings and log, while the
    // recordings folder goes to root and stays closed to it.
    account->own(program.native(QStringLiteral("c/Tapemill")));
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("root:root"), rec(QString())});
    markWrittenLongAgo(rec(QStringLiteral("news.mpg"))); // no quiet period to wait for
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return isHeld(QStringLiteral("news.mpg")); })) << report();
    program.runFor(6000);
    EXPECT_EQ(conversionsStarted(), 1) << report();
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("news.wmv")))) << "no placeholder marks the recording";
    EXPECT_EQ(program.log().count(QStringLiteral("Cannot convert C:\\Rec\\news.mpg for now")), 1)
        << program.log().toStdString();

    // With the folder the account's, a later tick converts; idleAfter(2) counts the earlier held
    // start as well as this conversion.
    account->own(rec(QString()));
    ASSERT_TRUE(program.waitFor([&] { return QFileInfo(rec(QStringLiteral("news.wmv"))).size() > 0; }, 180000))
        << "converted once the folder may be written: " << report();
    EXPECT_TRUE(program.waitFor([&] { return idleAfter(2); })) << report();
}

} // namespace
} // namespace tapemill::test
