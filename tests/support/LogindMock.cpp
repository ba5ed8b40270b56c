#include "LogindMock.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>

namespace tapemill::test {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

LogindMock::LogindMock()
{
    if (!QFile::exists(kPython)
        || QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        m_problem = QStringLiteral("python3-dbusmock is not installed");
    else if (m_bus.address().isEmpty())
        m_problem = QStringLiteral("dbus-daemon did not start");
    else if (!m_bus.startService(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                           QStringLiteral("logind")})
             || !m_bus.waitForName(kLogind))
        m_problem = QStringLiteral("the logind mock did not start");
    else
        m_observer = m_bus.connect(QStringLiteral("observer"));
}

QDBusMessage LogindMock::call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kLogind, kPath, interface, method);
    message.setArguments(arguments);
    return m_observer.call(message);
}

QStringList LogindMock::inhibitors()
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    QStringList result;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return result;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        argument.beginStructure();
        argument >> what >> who >> why >> mode >> uid >> pid;
        argument.endStructure();
        result.append(QStringList{what, who, why, mode}.join(u'/'));
    }
    argument.endArray();
    return result;
}

QStringList LogindMock::calls(const QString& method)
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"), {method});
    QStringList result;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return result;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        argument.beginStructure();
        argument >> time >> arguments;
        argument.endStructure();
        QStringList texts;
        for (const QVariant& value : arguments)
            texts.append(value.toString());
        result.append(texts.join(u','));
    }
    argument.endArray();
    return result;
}

} // namespace tapemill::test
