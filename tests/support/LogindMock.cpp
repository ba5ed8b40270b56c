#include "LogindMock.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace tapemill::test {

// m_mock is declared before m_problem, so it is built before start() runs and its result is
// stored.
LogindMock::LogindMock()
    : m_mock(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"),
             QStringLiteral("/org/freedesktop/login1")),
      m_problem(m_mock.start())
{
}

QStringList LogindMock::inhibitors()
{
    const QDBusMessage reply =
        m_mock.call(QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    QStringList result;
    // An error reply gives an empty list, the same as having no inhibitors.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return result;
    // The reply holds one array of structures. Each structure has four strings followed by two
    // unsigned integers, and they must be read in that order.
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        argument.beginStructure();
        argument >> what >> who >> why >> mode >> uid >> pid;
        argument.endStructure();
        // The uid and pid are read only to move past them and are left out of the text.
        result.append(QStringList{what, who, why, mode}.join(u'/'));
    }
    argument.endArray();
    return result;
}

QStringList LogindMock::calls(const QString& method)
{
    QStringList result;
    // Each recorded call becomes one entry. For example, arguments "sleep" and 5 give "sleep,5".
    for (const QVariantList& arguments : m_mock.calls(method)) {
        QStringList texts;
        for (const QVariant& value : arguments)
            texts.append(value.toString());
        result.append(texts.join(u','));
    }
    return result;
}

} // namespace tapemill::test
