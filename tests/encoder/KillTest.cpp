#include "EncoderTestbed.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// Well into the encoding of the 30-second clip, whose output is about 1 MB.
constexpr qint64 kGrownBytes = 200 * 1024;

// A process killed in the middle of an encoding leaves the program's empty
// placeholder under the output's name, never a truncated movie.
TEST(KillTest, KilledEncodingLeavesNoOutput)
{
    EncoderTestbed bed;
    bed.placeClip(ClipContent::VideoAndAudio, 30, kInput);
    SessionSettings settings;
    settings.formatTag = 353;
    const QString session = bed.writeSession(settings);
    bed.fake.writeFile(kOutput, {});

    QProcess helper;
    helper.start(QStringLiteral(TAPEMILL_ENCODE_HELPER),
                 {bed.fake.dir.file(QStringLiteral("home")), QStringLiteral("C:\\Tapemill\\Registry.ini"), session});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(EncoderTestbed::eventually([&] {
        return QFile(bed.partFileOf(kOutput)).size() > kGrownBytes || helper.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(helper.state(), QProcess::Running) << "the encoding ended before it could be killed: "
                                                 << helper.readAllStandardError().toStdString();
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());

    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(bed.exists(kOutput));
    EXPECT_EQ(bed.sizeOf(kOutput), 0);
}

} // namespace
