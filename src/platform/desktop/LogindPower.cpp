#include "LogindPower.h"

#include <QDBusMessage>

namespace tapemill {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// A hung logind must not freeze the window for the bus's default 25 s.
constexpr int kCallTimeoutMs = 5000;

} // namespace

LogindPower::LogindPower(Log& log, const QDBusConnection& systemBus) : m_log(log), m_bus(systemBus) {}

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
        m_log.write(QStringLiteral("Stand-by cannot be held off during conversions: the system bus passes no file "
                                   "descriptors. Conversions go on all the same."));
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
        // Said once until a call succeeds again: the hook runs on every tick.
        const QString what = method == QLatin1String("Suspend")
            ? QStringLiteral("The computer cannot be put into stand-by")
            : QStringLiteral("Stand-by cannot be held off during conversions");
        m_log.write(QStringLiteral("%1: logind cannot be reached (%2). Conversions go on all the same.")
                        .arg(what, reply.errorMessage()));
        m_failureLogged = true;
    }
    return reply;
}

} // namespace tapemill
