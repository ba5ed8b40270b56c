#include "LogindMock.h"
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

constexpr int kDeleteSource = 11;
constexpr int kRunMode = 6;
constexpr int kStandby = 7;

// The real program beside recorders that write a file for a while: in
// chunks, while it is held open, or after it was created empty.
class RecordingInProgressTest : public ::testing::Test {
protected:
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
    QString makeSourceClip(int seconds) const
    {
        const QString clip = program.native(QStringLiteral("clip.mpg"));
        makeMpeg2Clip(clip, ClipContent::VideoAndAudio, seconds);
        return clip;
    }
    QString done() const { return program.native(QStringLiteral("recorder-done")); }
    QString go() const { return program.native(QStringLiteral("recorder-go")); }

    // Appends the clip to the file in `chunks` parts, `pauseSeconds` apart.
    // Each part opens, appends and closes the file, or the file is held
    // open throughout and closed only once the test says go.
    enum class Writer { OpenAppendClose, HeldOpenUntilGo };
    void startRecorder(const QString& name, const QString& clip, int chunks, int pauseSeconds, Writer writer)
    {
        const QString append = writer == Writer::OpenAppendClose ? QStringLiteral(">>\"$1\"") : QStringLiteral(">&3");
        recorder.start(QStringLiteral("sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("[ %1 = held ] && exec 3>>\"$1\"; part=$(( $(stat -c %s \"$2\") / $3 + 1 ));"
                                       "i=0; while [ $i -lt $3 ]; do dd if=\"$2\" bs=$part skip=$i count=1 2>/dev/null %2;"
                                       "i=$((i + 1)); [ $i -lt $3 ] && sleep $4; done;"
                                       "[ %1 = held ] && while [ ! -e \"$6\" ]; do sleep 0.1; done; touch \"$5\"")
                            .arg(writer == Writer::HeldOpenUntilGo ? QStringLiteral("held") : QStringLiteral("chunks"),
                                 append),
                        QStringLiteral("recorder"), rec(name), clip, QString::number(chunks),
                        QString::number(pauseSeconds), done(), go()});
        ASSERT_TRUE(recorder.waitForStarted());
    }

    // The output holds the whole recording, both streams.
    static bool holdsWholeRecording(const QString& output, int seconds)
    {
        if (!hasBytes(output))
            return false;
        const ProbedFile probed = probeMedia(output);
        return probed.streams.size() == 2 && std::abs(probed.streams[0].seconds - seconds) < 0.5;
    }

    ProgramFolder program;
    QProcess recorder;
};

// Chunks 2 s apart are one recording: the settle time after each close
// bridges the gaps, so the output is of the whole and the source is
// deleted only after the last chunk.
TEST_F(RecordingInProgressTest, ChunksAppendedEveryTwoSecondsEndAsOneOutput)
{
    const QString clip = makeSourceClip(12);
    program.writeSettings({{kDeleteSource, QStringLiteral("1")}});
    program.start();
    startRecorder(QStringLiteral("chunks.mpg"), clip, 6, 2, Writer::OpenAppendClose);
    bool deletedEarly = false;
    ASSERT_TRUE(program.waitFor([&] {
        const bool finished = QFile::exists(done());
        deletedEarly = deletedEarly || (!finished && QFile::exists(rec(QStringLiteral("chunks.wmv")))
                                        && !QFile::exists(rec(QStringLiteral("chunks.mpg"))));
        return finished && !QFile::exists(rec(QStringLiteral("chunks.mpg")))
            && holdsWholeRecording(rec(QStringLiteral("chunks.wmv")), 12);
    }, 180000)) << program.output().toStdString() << program.log().toStdString();
    EXPECT_FALSE(deletedEarly) << program.log().toStdString();
}

// A file made empty and written a little later is converted once it has
// its recording, in full; the empty file is no failure.
TEST_F(RecordingInProgressTest, AFileCreatedEmptyAndWrittenLaterIsConvertedInFull)
{
    const QString clip = makeSourceClip(6);
    QFile(rec(QStringLiteral("late.mpg"))).open(QIODevice::WriteOnly);
    program.writeSettings();
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.errors().contains(QStringLiteral("late.mpg: it is empty")); }))
        << program.errors().toStdString();
    startRecorder(QStringLiteral("late.mpg"), clip, 2, 3, Writer::OpenAppendClose);
    ASSERT_TRUE(program.waitFor([&] { return holdsWholeRecording(rec(QStringLiteral("late.wmv")), 6); }, 180000))
        << program.output().toStdString() << program.log().toStdString();
    EXPECT_FALSE(program.log().contains(QStringLiteral("failed"))) << program.log().toStdString();
}

// Run-once mode converts what is there, but waits for a recording that is
// being written: it is neither converted short nor deleted.
TEST_F(RecordingInProgressTest, RunNowWaitsForARecordingBeingAppendedTo)
{
    const QString clip = makeSourceClip(6);
    program.writeSettings({{kRunMode, QStringLiteral("1")}, {kDeleteSource, QStringLiteral("1")}});
    startRecorder(QStringLiteral("live.mpg"), clip, 3, 2, Writer::HeldOpenUntilGo);
    ASSERT_TRUE(waitUntil([&] { return hasBytes(rec(QStringLiteral("live.mpg"))); }));
    program.start({QStringLiteral("--run-now")});
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Wait until reconding finish")); }))
        << program.output().toStdString() << program.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return hasBytes(rec(QStringLiteral("live.mpg")), QFileInfo(clip).size()); }));
    EXPECT_EQ(program.process().state(), QProcess::Running) << "the run waits for the recording";
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("live.wmv"))));
    EXPECT_TRUE(QFile::exists(rec(QStringLiteral("live.mpg"))));

    QFile(go()).open(QIODevice::WriteOnly);
    ASSERT_TRUE(program.waitForExit(180000)) << program.output().toStdString();
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(holdsWholeRecording(rec(QStringLiteral("live.wmv")), 6)) << program.log().toStdString();
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("live.mpg")))) << "deleted once converted in full";
}

// The stand-by countdown of a run-once run holds while a recording that
// started in it is written: logind is not asked for stand-by meanwhile.
TEST_F(RecordingInProgressTest, ARecordingStartedInTheCountdownHoldsTheStandby)
{
    LogindMock logind;
    if (!logind.problem().isEmpty())
        GTEST_SKIP() << logind.problem().toStdString();
    program.setEnvironment(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), logind.bus().address());
    const QString clip = makeSourceClip(3);
    QFile::copy(clip, rec(QStringLiteral("first.mpg")));
    program.writeSettings({{kRunMode, QStringLiteral("1")}, {kStandby, QStringLiteral("1")}});
    program.start({QStringLiteral("--run-now")});
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("20 seconds to stand-by")); }, 240000))
        << program.output().toStdString();

    startRecorder(QStringLiteral("live.mpg"), clip, 1, 0, Writer::HeldOpenUntilGo);
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("Wait until reconding finish")); }))
        << program.output().toStdString();
    // Twice as long as the countdown had left.
    program.runFor(40000);
    EXPECT_TRUE(logind.calls(QStringLiteral("Suspend")).isEmpty()) << program.output().toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running);

    QFile(go()).open(QIODevice::WriteOnly);
    EXPECT_TRUE(program.waitFor([&] { return holdsWholeRecording(rec(QStringLiteral("live.wmv")), 3); }, 180000))
        << program.output().toStdString();
}

} // namespace
} // namespace tapemill::test
