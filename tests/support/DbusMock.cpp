/*
 * Runs a python-dbusmock template as a service on the test's private bus and talks to it through a
 * second connection named observer. start must succeed before call, calls or emitSignal, since
 * until then m_observer is only the default connection made from an empty name. Both calls and
 * emitSignal go through call to the mock's own control interface, which records each method call
 * the service receives and emits signals on request.
 */
#include "DbusMock.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>

namespace tapemill::test {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

DbusMock::DbusMock(const QString& templateName, const QString& serviceName, const QString& objectPath)
    : m_template(templateName), m_service(serviceName), m_path(objectPath)
{
}

QString DbusMock::start(const QString& parameters)
{
    // Python and the dbusmock module are checked first, so a missing package gives its own reason
    // rather than a failed service start.
    if (!QFile::exists(kPython)
        || QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        return QStringLiteral("python3-dbusmock is not installed");
    if (m_bus.address().isEmpty())
        return QStringLiteral("dbus-daemon did not start");
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), m_template};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters") << parameters;
    // Waiting for the service name matters: calls made before the mock has taken its name would
    // find no receiver.
    if (!m_bus.startService(kPython, arguments) || !m_bus.waitForName(m_service))
        return QStringLiteral("the %1 mock did not start").arg(m_template);
    m_observer = m_bus.connect(QStringLiteral("observer"));
    return {};
}

QDBusMessage DbusMock::call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, interface, method);
    message.setArguments(arguments);
    return m_observer.call(message);
}

QList<QVariantList> DbusMock::calls(const QString& method)
{
    // Any reply other than ReplyMessage, such as an error, gives an empty list, the same as a
    // method never called.
    const QDBusMessage reply = call(kMockInterface, QStringLiteral("GetMethodCalls"), {method});
    QList<QVariantList> result;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return result;
    // Each record is a structure of a timestamp and an argument list; the time is read only to
    // step past it.
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        argument.beginStructure();
        argument >> time >> arguments;
        argument.endStructure();
        result.append(arguments);
    }
    argument.endArray();
    return result;
}

void DbusMock::emitSignal(const QString& interface, const QString& name, const QString& signature,
                          const QVariantList& arguments)
{
    // Each argument is wrapped as a D-Bus variant so the list goes out as an array of variants,
    // with the signature argument telling the mock their types.
    QVariantList wrapped;
    for (const QVariant& value : arguments)
        wrapped.append(QVariant::fromValue(QDBusVariant(value)));
    call(kMockInterface, QStringLiteral("EmitSignal"), {interface, name, signature, wrapped});
}

} // namespace tapemill::test
