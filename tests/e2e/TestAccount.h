#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace tapemill::test {

// A system account of the tests' own, so that the program and a recorder can
// run as different users, as they do where a recorder daemon has an account
// of its own. Only root can make one and switch to it.
struct TestAccount {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;

    // Makes the account if it is missing; nothing when not running as root.
    static std::optional<TestAccount> make(const QString& name = QStringLiteral("tapemill-test"));
    // Hands the path and its contents to the account.
    void own(const QString& nativePath) const;
};

} // namespace tapemill::test
