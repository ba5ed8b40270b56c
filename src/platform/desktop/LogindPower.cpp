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
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Said once until a call succeeds again: the hook runs on every tick.
        if (!m_inhibitFailureLogged)
            m_log.write(QStringLiteral("Stand-by cannot be held off during conversions: logind cannot be reached "
                                       "(%1). Conversions go on all the same.")
                            .arg(reply.errorMessage()));
        m_inhibitFailureLogged = true;
        return;
    }
    m_inhibitFailureLogged = false;
    if (reply.arguments().isEmpty())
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
    // Asked for once per countdown: every failure is said.
    const QDBusMessage reply = callManager(QStringLiteral("Suspend"), {false});
    if (reply.type() != QDBusMessage::ReplyMessage)
        m_log.write(QStringLiteral("The computer cannot be put into stand-by: logind refused or cannot be reached "
                                   "(%1).")
                        .arg(reply.errorMessage()));
}

QDBusMessage LogindPower::callManager(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    call.setArguments(arguments);
    return m_bus.call(call, QDBus::Block, kCallTimeoutMs);
}

} // namespace tapemill
