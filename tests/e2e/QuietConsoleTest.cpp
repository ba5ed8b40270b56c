#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

constexpr int kStandby = 7;

// A headless run as a user (the tests' account when there is root to make
// one) with stand-by on and logind out of reach, as on a machine without a
// system bus: standard error carries the log's lines and nothing else, no
// warning of Qt or D-Bus, and standard output the status lines alone.
TEST(QuietConsoleTest, AHeadlessRunWritesStatusLinesAndTheLogAlone)
{
    ProgramFolder program;
    program.writeSettings({{kStandby, QStringLiteral("1")}});
    makeMpeg2Clip(program.native(QStringLiteral("c/Rec/news.mpg")), ClipContent::VideoAndAudio, 2);
    markWrittenLongAgo(program.native(QStringLiteral("c/Rec/news.mpg")));
    if (const auto account = TestAccount::make())
        program.runAs(*account);
    program.setEnvironment(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + program.native(QStringLiteral("no-bus")));
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("seconds to stand-by power")); },
                                120000))
        << program.output().toStdString() << program.errors().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForExit());

    const QString log = program.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Converted C:\\Rec\\news.mpg"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("logind cannot be reached")), 1) << log.toStdString();
    EXPECT_EQ(program.errors(), log);
    const QRegularExpression statusLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\w+ \\S"));
    for (const QString& line : program.output().split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(statusLine.match(line).hasMatch()) << line.toStdString();
}

} // namespace
} // namespace tapemill::test
