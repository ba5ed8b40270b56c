#include "DbusMock.h"
#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

// The real program with a notification server on a session bus of the
// test's own: what needs the user reaches the desktop once per cause, and
// what the user asked for is done once it can be.
class UserNoticesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString problem = server.start();
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        program.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server.bus().address());
    }
    void TearDown() override
    {
        if (program.process().state() != QProcess::NotRunning)
            program.kill();
    }

    QString rec(const QString& name) const { return program.native(QStringLiteral("c/Rec/") + name); }
    std::string report() const { return (program.output() + program.errors() + program.log()).toStdString(); }
    // The bodies of the notifications shown so far.
    QStringList notified()
    {
        QStringList bodies;
        for (const QVariantList& call : server.calls(QStringLiteral("Notify")))
            bodies.append(call.value(4).toString());
        return bodies;
    }

    DbusMock server{QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                    QStringLiteral("/org/freedesktop/Notifications")};
    ProgramFolder program;
};

// Each cause gives one notification naming what is wrong, however many
// ticks it lasts; successes stay quiet.
TEST_F(UserNoticesTest, EachProblemGivesOneNotification)
{
    const struct {
        const char* name;
        std::function<void(ProgramFolder&)> breakIt;
        const char* logged; // what the log says once the cause is met
        const char* named;  // what the notification names
    } cases[] = {
        {"the session file removed",
         [](ProgramFolder& folder) { QFile::remove(folder.native(QStringLiteral("c/Tapemill/PPC2002SMALL.WME"))); },
         "Cannot convert C:\\Rec\\news.mpg for now: ", "news.mpg"},
        {"a recording the encoder cannot read",
         [](ProgramFolder& folder) {
             QFile noise(folder.native(QStringLiteral("c/Rec/noise.mpg")));
             ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
             noise.write(QByteArray(200000, '\x5a'));
         },
         "The empty C:\\Rec\\noise.wmv marks it", "noise.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server.bus().address());
        const auto report = [&] { return (folder.output() + folder.errors() + folder.log()).toStdString(); };
        const qsizetype before = notified().size();
        folder.writeSettings();
        makeMpeg2Clip(folder.native(QStringLiteral("c/Rec/good.mpg")), ClipContent::VideoAndAudio, 2);
        folder.start();
        ASSERT_TRUE(folder.waitFor([&] { return hasBytes(folder.native(QStringLiteral("c/Rec/good.wmv"))); }, 120000))
            << report();
        EXPECT_EQ(notified().size(), before) << "a success stays quiet";

        c.breakIt(folder);
        makeMpeg2Clip(folder.native(QStringLiteral("c/Rec/news.mpg")), ClipContent::VideoAndAudio, 2);
        ASSERT_TRUE(folder.waitFor([&] { return folder.log().contains(QString::fromUtf8(c.logged)); })) << report();
        ASSERT_TRUE(folder.waitFor([&] { return notified().size() > before; })) << report();
        // Ticks later, the cause still holding, nothing is said again: each
        // empty file is named on the first tick that sees it.
        for (const QString& name : {QStringLiteral("tick1.mpg"), QStringLiteral("tick2.mpg")}) {
            QFile(folder.native(QStringLiteral("c/Rec/") + name)).open(QIODevice::WriteOnly);
            ASSERT_TRUE(folder.waitFor([&] { return folder.errors().contains(name + QStringLiteral(": it is empty")); }))
                << report();
        }
        const QStringList said = notified().mid(before);
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.first().contains(QString::fromUtf8(c.named))) << said.first().toStdString();
        folder.kill();
    }
}

// The card is missing when the copy is due: the user hears of it once, the
// source stays, and the copy is made (then the source deleted) once the
// card is there again.
TEST_F(UserNoticesTest, ACopyForAMissingCardIsMadeOnceTheCardIsBack)
{
    program.declareRemovable(u'D');
    program.writeSettings({{4, QStringLiteral("1")}, {5, QStringLiteral("D")}, {11, QStringLiteral("1")}});
    const QString card = program.native(QStringLiteral("d"));
    program.start();
    ASSERT_TRUE(program.waitFor([&] { return program.output().contains(QStringLiteral("already converted")); }))
        << report();
    ASSERT_TRUE(QDir(card).removeRecursively());

    makeMpeg2Clip(rec(QStringLiteral("news.mpg")), ClipContent::VideoAndAudio, 2);
    ASSERT_TRUE(program.waitFor([&] { return notified().size() == 1; }, 120000)) << report();
    EXPECT_TRUE(notified().first().contains(QStringLiteral("news"))) << notified().first().toStdString();
    EXPECT_TRUE(hasBytes(rec(QStringLiteral("news.wmv"))));
    EXPECT_TRUE(QFile::exists(rec(QStringLiteral("news.mpg")))) << "kept while its copy waits";

    ASSERT_TRUE(QDir().mkpath(card));
    ASSERT_TRUE(program.waitFor([&] { return !QFile::exists(rec(QStringLiteral("news.mpg"))); }, 120000))
        << report();
    QFile output(rec(QStringLiteral("news.wmv")));
    QFile copy(program.native(QStringLiteral("d/news.wmv")));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly)) << report();
    EXPECT_EQ(copy.readAll(), output.readAll());
    EXPECT_EQ(notified().size(), 1) << "one notification for the missing card";
}

} // namespace
} // namespace tapemill::test
