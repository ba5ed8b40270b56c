#include "LogindPower.h"

#include <QDBusMessage>
#include <QtDebug>

namespace tapemill {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// A hung logind must not freeze the window for the bus's default 25 s.
constexpr int kCallTimeoutMs = 5000;

} // namespace

LogindPower::LogindPower(const QDBusConnection& systemBus) : m_bus(systemBus) {}

void LogindPower::inhibitSleep()
{
    if (m_lock.isValid())
        return;
    const QDBusMessage reply = callManager(
        QStringLiteral("Inhibit"),
        {QStringLiteral("sleep"), QStringLiteral("Tapemill"),
         QStringLiteral("Converting recordings"), QStringLiteral("block")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    m_lock = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!m_lock.isValid())
        qWarning() << "logind Inhibit gave no lock: the bus connection does not pass file descriptors";
}

void LogindPower::releaseSleep()
{
    // logind drops the inhibitor when the last copy of its descriptor closes.
    m_lock = QDBusUnixFileDescriptor();
}

void LogindPower::requestSuspend()
{
    callManager(QStringLiteral("Suspend"), {false});
}

QDBusMessage LogindPower::callManager(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        m_failureLogged = false;
    } else if (!m_failureLogged) {
        // Logged once until a call succeeds again: the hook runs on every tick.
        qWarning().noquote() << "logind" << method << "failed:" << reply.errorName() << reply.errorMessage();
        m_failureLogged = true;
    }
    return reply;
}

} // namespace tapemill
