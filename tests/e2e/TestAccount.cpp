/*
 * Finds or creates the tests' system account by looking it up with getpwnam and creating it with
 * useradd, then gives paths to it with chown, running both commands through QProcess.
 */
#include "TestAccount.h"

#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace tapemill::test {

std::optional<TestAccount> TestAccount::make(const QString& name)
{
    if (::geteuid() != 0)
        return std::nullopt;
    const QByteArray user = name.toLocal8Bit();
    if (!::getpwnam(user.constData())) {
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                           QStringLiteral("/usr/sbin/nologin"), name});
    }
    // Looked up again after useradd, so a useradd that did not create the account shows up here as
    // a missing entry and yields nullopt.
    const passwd* entry = ::getpwnam(user.constData());
    if (!entry)
        return std::nullopt;
    return TestAccount{name, entry->pw_uid, entry->pw_gid};
}

void TestAccount::own(const QString& nativePath) const
{
    // Passes the numeric uid:gid rather than the name, and -R reaches everything under the path.
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid).arg(gid), nativePath});
}

} // namespace tapemill::test
