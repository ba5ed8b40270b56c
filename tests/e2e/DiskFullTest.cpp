/*
 * Runs the program on a 60-second clip and waits until it reports converting that clip. It then
 * declares drive C at 400 free and checks four things: the program exits normally with code 1, it
 * reports the disk-full message for drive C, no .wmv is left in the recordings folder, and the
 * source recording is byte for byte what it was before the run.
 */
#include "Catalogue.h"
#include "FolderInvariants.h"
#include "MediaSamples.h"
#include "ProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

QByteArray contents(const QString& nativePath)
{
    QFile file(nativePath);
    // A file that cannot be opened yields an empty array, so a missing source makes the final
    // comparison fail instead of raising an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target drive's free space falls below 500 MB while a file is encoded:
// the encoding stops, its partial output goes and the program ends.
TEST(DiskFullTest, FullTargetDriveEndsTheProgramWithoutOutput)
{
    ProgramFolder program;
    const QString source = program.native(QStringLiteral("c/Rec/long.mpg"));
    makeMpeg2Clip(source, ClipContent::VideoAndAudio, 60);
    const QByteArray recorded = contents(source);
    program.writeSettings();

    program.start();
    ASSERT_TRUE(program.waitFor([&] {
        return program.output().contains(GetRcText(MessageId::Converting, {QStringLiteral("C:\\Rec\\long.mpg")}));
    })) << program.output().toStdString();
    // The free space drops only after the converting line has appeared, so the shortage strikes
    // during the encode and not before it starts.
    program.declareFreeSpace(u'C', 400);
    ASSERT_TRUE(program.waitForExit());

    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_TRUE(program.errors().contains(GetRcText(MessageId::DiskFull, {QStringLiteral("C")}))) << program.errors().toStdString();
    EXPECT_EQ(visibleFiles(program.native(QStringLiteral("c/Rec")), QStringLiteral("*.wmv")), QStringList());
    EXPECT_EQ(contents(source), recorded);
}

} // namespace
} // namespace tapemill::test
