/*
 * Drives the real program in a temporary ProgramFolder through whole scenarios: recordings still
 * held open by a shell recorder, copies to a removable drive and a local folder, empty or damaged
 * inputs, broken or huge settings and session files, termination, kills and the run-now console
 * mode. Each test writes its inputs and calls writeSettings, which may take overrides keyed by
 * number, and then start. It then polls output, errors or files through waitFor or waitForExit
 * before asserting. The fixture kills any process still running in TearDown, so a failed assertion
 * leaves no program behind.
 */
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"
#include "TestAccount.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

// The real program on a temporary program folder, converting generated clips
// with the real encoder.
class EndToEndTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
    }

    // With an empty name this yields the recordings folder itself, which the session-file test
    // uses when handing that folder to another account.
    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    void makeClip(const QString& name, int seconds = 3) const
    {
        makeMpeg2Clip(rec(name), ClipContent::VideoAndAudio, seconds);
    }
    // Probes the output and requires its first stream to be wmv2. An ASSERT here returns from this
    // helper only, so the calling test carries on after an empty probe.
    void expectConverted(const QString& output) const
    {
        const ProbedFile probed = probeMedia(output);
        ASSERT_FALSE(probed.streams.empty());
        EXPECT_EQ(probed.streams[0].codec, QStringLiteral("wmv2"));
    }

    ProgramFolder program;
};

TEST_F(EndToEndTest, ConvertsARecordingOnceItsWriterClosesIt)
{
    const QString clip = program.native(QStringLiteral("clip.mpg"));
    makeMpeg2Clip(clip, ClipContent::VideoAndAudio, 3);
    // The recorder: writes the clip and keeps the file open until told to stop.
    QProcess recorder;
    const QString stopFlag = program.native(QStringLiteral("stop-recording"));
    // The shell opens live.mpg on descriptor 3, copies the clip into it and then loops until the
    // stop flag exists. The program therefore sees a full-sized file whose writer still holds it
    // open.
    recorder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                          QStringLiteral("exec 3>\"$1\"; cat \"$2\" >&3; "
                                                         "while [ ! -e \"$3\" ]; do sleep 0.1; done"),
                                          QStringLiteral("recorder"), rec(QStringLiteral("live.mpg")), clip, stopFlag});
    ASSERT_TRUE(recorder.waitForStarted());
    // The program starts only once live.mpg has reached the clip's size, so what it sees is the
    // whole recording and not a partial copy.
    ASSERT_TRUE(waitUntil([&] { return hasBytes(rec(QStringLiteral("live.mpg")), QFile(clip).size()); }));

    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Wait until reconding finish")); }))
        << program.output().toStdString();
    // While the writer holds the file, the program reports waiting and must not produce an output.
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("live.wmv"))));

    // Creating the flag ends the shell loop, and the shell's exit closes descriptor 3. That is
    // what lets the program convert.
    QFile(stopFlag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(recorder.waitForFinished());
    ASSERT_TRUE(program.waitFor([&] {
        return program.output().contains(QStringLiteral("Converting")) && hasBytes(rec(QStringLiteral("live.wmv")));
    })) << program.output().toStdString();
    expectConverted(rec(QStringLiteral("live.wmv")));
}

TEST_F(EndToEndTest, CopiesToCardAndLocalFolderBeforeDeletingTheSource)
{
    program.declareRemovable(u'D');
    QDir().mkpath(program.native(QStringLiteral("c/Copies")));
    makeClip(QStringLiteral("news.mpg"));
    // Overrides settings by number on top of the defaults from writeSettings.
    program.writeSettings({{4, QStringLiteral("1")}, {5, QStringLiteral("D")}, {12, QStringLiteral("1")},
                           {13, QStringLiteral("C:\\Copies")}, {11, QStringLiteral("1")}});
    program.start();
    // The source is deleted last, so its disappearance means both copies are finished. The
    // 120-second timeout covers the encode and both transfers.
    ASSERT_TRUE(program.waitFor([&] { return !QFile::exists(rec(QStringLiteral("news.mpg"))); }, 120000))
        << program.output().toStdString() << program.errors().toStdString();
    const QByteArray output = program.native(QStringLiteral("c/Rec/news.wmv")).toUtf8();
    QFile converted(rec(QStringLiteral("news.wmv")));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const QByteArray bytes = converted.readAll();
    // Each copy, on the removable drive and in the local folder, must be byte-identical to the
    // converted output.
    for (const char* copy : {"d/news.wmv", "c/Copies/news.wmv"}) {
        QFile file(program.native(QLatin1String(copy)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copy;
        EXPECT_EQ(file.readAll(), bytes) << copy;
    }
    expectConverted(rec(QStringLiteral("news.wmv")));
    EXPECT_TRUE(program.output().contains(QStringLiteral("Tranferring 100% -> D:\\news.wmv")));
}

TEST_F(EndToEndTest, BadRecordingsLeavePlaceholdersEmptyOnesWaitAndTheRestIsConverted)
{
    // Four inputs: a-empty has zero bytes, b-noise has 200000 pseudo-random bytes, c-cut is a
    // valid clip truncated to 3000 bytes, and d-good is a whole clip.
    QFile(rec(QStringLiteral("a-empty.mpg"))).open(QIODevice::WriteOnly);
    QFile noise(rec(QStringLiteral("b-noise.mpg")));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // A fixed seed makes the noise the same on every run.
    QRandomGenerator random(42);
    QByteArray bytes(200000, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.generate());
    noise.write(bytes);
    noise.close();
    makeClip(QStringLiteral("c-cut.mpg"));
    QFile::resize(rec(QStringLiteral("c-cut.mpg")), 3000);
    makeClip(QStringLiteral("d-good.mpg"));

    program.writeSettings();
    program.start();
    // The folder is listed in the file system's order, not by name.
    ASSERT_TRUE(program.waitFor(
        [&] {
            // The condition waits for all four results together, because the order in which the
            // files are handled is not fixed.
            return hasBytes(rec(QStringLiteral("d-good.wmv"))) && QFile::exists(rec(QStringLiteral("b-noise.wmv")))
                && QFile::exists(rec(QStringLiteral("c-cut.wmv")))
                && program.errors().contains(QStringLiteral("a-empty.mpg: it is empty"));
        },
        120000))
        << program.output().toStdString();
    // The noise recording gets a zero-byte output instead of a converted one.
    EXPECT_EQ(QFileInfo(rec(QStringLiteral("b-noise.wmv"))).size(), 0);
    // An empty file is no recording yet: it waits for its recorder.
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("a-empty.wmv"))));
    // Exactly one message for the empty file, however often the folder is scanned while it waits.
    EXPECT_EQ(program.errors().count(QStringLiteral("a-empty.mpg: it is empty")), 1);
    EXPECT_TRUE(QFile::exists(rec(QStringLiteral("c-cut.wmv"))));
    expectConverted(rec(QStringLiteral("d-good.wmv")));
    // None of the bad inputs ends the program.
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

TEST_F(EndToEndTest, RecordingDuringConversionCancelsItUntilTheRecordingEnds)
{
    // A 60-second clip keeps the conversion running long enough for the recorder to start during
    // it.
    makeClip(QStringLiteral("long.mpg"), 60);
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Converting")); }));
    // The recorder starts while the conversion runs and keeps its file open.
    QProcess recorder;
    const QString stopFlag = program.native(QStringLiteral("stop-recording"));
    // This recorder opens live.mpg without writing anything and holds it until the stop flag
    // appears.
    recorder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                          QStringLiteral("exec 3>\"$1\"; while [ ! -e \"$2\" ]; do sleep 0.1; done"),
                                          QStringLiteral("recorder"), rec(QStringLiteral("live.mpg")), stopFlag});
    ASSERT_TRUE(recorder.waitForStarted());
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Restart conversion after")); }))
        << program.output().toStdString();
    // The cancelled conversion must not leave long.wmv behind.
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("long.wmv"))));

    QFile(stopFlag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(recorder.waitForFinished());
    // The 180-second timeout covers restarting the conversion and encoding the full 60 seconds.
    ASSERT_TRUE(program.waitFor([&] { return hasBytes(rec(QStringLiteral("long.wmv"))); }, 180000));
    expectConverted(rec(QStringLiteral("long.wmv")));
}

TEST_F(EndToEndTest, BrokenSettingsAndSessionFilesGetAClearAnswer)
{
    QRandomGenerator random(7);
    QByteArray garbage(4096, Qt::Uninitialized);
    for (char& byte : garbage)
        byte = static_cast<char>(random.generate());
    const QString settingsFile = program.native(QStringLiteral("c/Tapemill/Tapemill.ini"));
    const QString sessionFile = program.native(QStringLiteral("c/Tapemill/PPC2002SMALL.WME"));
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // ASSERT inside the lambda returns from the lambda only, not from the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };

    // Settings that cannot be used: the console says why and exits with 2.
    writeFile(settingsFile, garbage);
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 2);

    // Setting 0 holds 100000 'x' characters, which the program rejects with the target-folder
    // message.
    program.writeSettings({{0, QString(100000, u'x')}});
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("Target folder is incorrect.")));

    program.writeSettings();
    // A session file holding the single byte x is rejected with the wme-path message.
    writeFile(sessionFile, "x");
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("The path of the wme file is incorrect.")));

    // Huge settings and session files (sparse: 3 GB on no disk space) are
    // refused without being read.
    for (const QString& huge : {sessionFile, settingsFile}) {
        SCOPED_TRACE(huge.toStdString());
        program.writeSettings();
        program.restoreShippedFile(QStringLiteral("PPC2002SMALL.WME"));
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 3 * 1024^3 is 3221225472, which is beyond a 32-bit int's 2147483647. The 3LL makes the
        // product 64-bit.
        ASSERT_TRUE(file.resize(3LL * 1024 * 1024 * 1024));
        file.close();
        program.start();
        ASSERT_TRUE(program.waitForExit());
        EXPECT_EQ(program.process().exitCode(), 2) << program.errors().toStdString();
    }
}

TEST_F(EndToEndTest, ASessionFileThatCannotBeRewrittenIsRefusedAtStart)
{
    // The account lookup fails unless the test runs as root, and the test is skipped in that case.
    const auto account = TestAccount::make();
    if (!account)
        GTEST_SKIP() << "needs root to run the program as an account that may not write the session's folder";
    const QString sessions = program.native(QStringLiteral("c/Sessions"));
    QDir().mkpath(sessions);
    QFile::copy(program.native(QStringLiteral("c/Tapemill/PPC2002SMALL.WME")), sessions + QStringLiteral("/Small.WME"));
    program.writeSettings({{3, QStringLiteral("C:\\Sessions\\Small.WME")}});
    // The account is given the Tapemill and recordings folders but not c/Sessions. The session
    // file there can be read but not rewritten, which must stop the program at start with code 2.
    program.runAs(*account);
    account->own(program.native(QStringLiteral("c/Tapemill")));
    account->own(rec(QString()));
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("The session file C:\\Sessions\\Small.WME cannot be rewritten")))
        << program.errors().toStdString();
}

TEST_F(EndToEndTest, TerminationSignalEndsLikeExit)
{
    program.writeSettings();
    program.start();
    // The "already converted" line shows the program is idle and past start-up before the
    // termination request is sent.
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("already converted")); }));
    program.terminate();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

TEST_F(EndToEndTest, KilledDuringConversionLeavesNoOutputAndConvertsOnRestart)
{
    makeClip(QStringLiteral("long.mpg"), 30);
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Converting")); }));
    program.kill();
    // The check passes when long.wmv is either missing or empty. A zero-byte file does not count
    // as converted, so the restart must still encode the clip.
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("long.wmv"))) && QFileInfo(rec(QStringLiteral("long.wmv"))).size() > 0)
        << "a killed conversion must not leave an output that counts as converted";

    program.start();
    ASSERT_TRUE(program.waitFor([&] { return hasBytes(rec(QStringLiteral("long.wmv"))); }, 180000));
    expectConverted(rec(QStringLiteral("long.wmv")));
}

TEST_F(EndToEndTest, RunOnceOnTheConsole)
{
    // Setting 6 alone, without the --run-now argument, ends with code 2 and an error naming that
    // option.
    program.writeSettings({{6, QStringLiteral("1")}});
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2) << "no start time given";
    EXPECT_TRUE(program.errors().contains(QStringLiteral("--run-now")));

    program.start({QStringLiteral("--run-now")});
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 0);
    // With no recordings, a run-now pass exits with 0 after saying there is nothing to convert.
    EXPECT_TRUE(program.errors().contains(QStringLiteral("There's no file to convert.")));

    makeClip(QStringLiteral("news.mpg"));
    program.start({QStringLiteral("--run-now")});
    // With one clip present, the same pass converts it within 120 seconds and exits with 0.
    ASSERT_TRUE(program.waitForExit(120000));
    EXPECT_EQ(program.process().exitCode(), 0);
    expectConverted(rec(QStringLiteral("news.wmv")));
}

TEST_F(EndToEndTest, MissingSettingsOnTheConsoleSayWhatIsWrong)
{
    // With no settings file written at all, the error names Tapemill.ini.
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("Tapemill.ini")));

    // A target folder that does not exist is rejected with code 2.
    program.writeSettings({{0, QStringLiteral("C:\\Nowhere")}});
    program.start();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 2);
    EXPECT_TRUE(program.errors().contains(QStringLiteral("Target folder is incorrect.")));
}

} // namespace
} // namespace tapemill::test
