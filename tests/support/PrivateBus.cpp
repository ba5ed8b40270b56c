/*
 * Starts a dbus-daemon of the test's own and takes its address from the first line the daemon
 * prints. Connections are handed out under unique names. Services are started with both bus
 * variables pointing at this daemon. On destruction, the named connections are closed first, then
 * every service is stopped, and the daemon is stopped last.
 */
#include "PrivateBus.h"

#include "WaitUntil.h"

#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

namespace tapemill::test {

namespace {

// One deadline serves starting, reading the address, each stop step, and waiting for names.
constexpr int kStartDeadlineMs = 30000;

// A polite terminate comes first. kill is used only when the process has not finished within the
// deadline.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStartDeadlineMs)) {
        process.kill();
        process.waitForFinished(kStartDeadlineMs);
    }
}

} // namespace

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // If the daemon never starts, m_address stays empty, which is how a failed start shows.
    if (!m_daemon.waitForStarted(kStartDeadlineMs))
        return;
    // The wait also ends if the daemon exits. In that case readLine yields nothing and the address
    // stays empty.
    waitUntil([this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
              kStartDeadlineMs);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // The connections are closed before any process is stopped, so none of them is left on a bus
    // that has gone.
    for (const QString& name : m_connectionNames)
        QDBusConnection::disconnectFromBus(name);
    for (auto& service : m_services)
        stop(*service);
    stop(m_daemon);
}

QDBusConnection PrivateBus::connect(const QString& connectionName) const
{
    // The counter keeps names distinct: two calls with "wait" give "wait-1" and "wait-2". Qt would
    // otherwise return the already open connection that has the same name.
    const QString name = QStringLiteral("%1-%2").arg(connectionName).arg(++m_connections);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

bool PrivateBus::startService(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    process->setProcessEnvironment(environment);
    // Only stderr is forwarded to the test's own stderr; stdout stays with the QProcess.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    const bool started = process->waitForStarted(kStartDeadlineMs);
    // The process is kept even when it failed to start, so the destructor still stops it.
    m_services.push_back(std::move(process));
    return started;
}

bool PrivateBus::waitForName(const QString& name) const
{
    QDBusConnection bus = connect(QStringLiteral("wait"));
    // If the connection failed, the name is not polled at all.
    return bus.isConnected()
           && waitUntil([&] { return bus.interface()->isServiceRegistered(name).value(); }, kStartDeadlineMs);
}

} // namespace tapemill::test
