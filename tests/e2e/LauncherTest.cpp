#include "TempDir.h"
#include "TestAccount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tapemill::test {
namespace {

// The installed launcher in a prefix of its own, with two stand-ins for the
// program that say which of them runs: `tapemill` for everyone, and
// `tapemill-lease`, with CAP_LEASE where installed, for root and one group.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = TestAccount::make();
        if (!account)
            GTEST_SKIP() << "needs root to run the launcher as another account";
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        dir.mkdir(QStringLiteral("prefix/bin"));
        dir.mkdir(QStringLiteral("prefix/libexec/tapemill"));
        dir.mkdir(QStringLiteral("prefix/share/tapemill"));
        for (const char* shipped : {"PPC2002.WME", "PPC2002SMALL.WME", "Registry.ini"})
            dir.write(QStringLiteral("prefix/share/tapemill/") + QLatin1String(shipped), "");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAPEMILL_LAUNCHER), launcher()));
        standIn(QStringLiteral("tapemill"), "plain");
        standIn(QStringLiteral("tapemill-lease"), "lease");
        ::chmod(QFile::encodeName(launcher()).constData(), 0755);
        ::chmod(QFile::encodeName(program(QStringLiteral("tapemill"))).constData(), 0755);
        ::chmod(QFile::encodeName(program(QStringLiteral("tapemill-lease"))).constData(), 0750);
        account->own(dir.mkdir(QStringLiteral("home")));
    }

    QString launcher() const { return dir.file(QStringLiteral("prefix/bin/tapemill")); }
    QString program(const QString& name) const { return dir.file(QStringLiteral("prefix/libexec/tapemill/") + name); }
    void standIn(const QString& name, const QByteArray& says) const
    {
        dir.write(QStringLiteral("prefix/libexec/tapemill/") + name, "#!/bin/sh\necho " + says + "\n");
    }
    // What the launcher started, run by the user and group.
    QString startedBy(uid_t user, gid_t group) const
    {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAPEMILL_HOME"), dir.file(QStringLiteral("home")));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(group),
                   QStringLiteral("--clear-groups"), launcher()});
        run.waitForFinished();
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }

    TempDir dir;
    std::optional<TestAccount> account;
};

// Only the group of the copy with CAP_LEASE gets it; every other user still
// runs the program, without the capability.
TEST_F(LauncherTest, TheCopyWithTheCapabilityRunsForItsGroupAloneAndEveryoneElseGetsTheProgram)
{
    const gid_t otherGroup = 65534;
    const struct {
        const char* who;
        uid_t user;
        gid_t group;
        gid_t leaseGroup;
        const char* runs;
    } cases[] = {
        {"a member of the group", account->uid, account->gid, account->gid, "lease"},
        {"a user outside the group", account->uid, account->gid, otherGroup, "plain"},
        {"root", 0, 0, otherGroup, "lease"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(QFile::encodeName(program(QStringLiteral("tapemill-lease"))).constData(), 0, c.leaseGroup),
                  0);
        EXPECT_EQ(startedBy(c.user, c.group), QLatin1String(c.runs)) << c.who;
    }
    // Without the copy (an install without the capability) everyone runs the program.
    ASSERT_TRUE(QFile::remove(program(QStringLiteral("tapemill-lease"))));
    EXPECT_EQ(startedBy(account->uid, account->gid), QStringLiteral("plain"));
}

} // namespace
} // namespace tapemill::test
