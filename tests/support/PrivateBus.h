#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tapemill::test {

// A D-Bus daemon of the test's own, with the services the test starts on it;
// all of them end with the object. It stands for the session bus and the
// system bus alike.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started.
    const QString& address() const { return m_address; }

    // A new connection to the bus under a name of its own.
    QDBusConnection connect(const QString& connectionName) const;

    // Starts a program that finds this bus as both its session and its system
    // bus; false when it cannot be started.
    bool startService(const QString& program, const QStringList& arguments);

    // Waits until the name has an owner on the bus.
    bool waitForName(const QString& name) const;

private:
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_services;
    QString m_address;
    mutable QStringList m_connectionNames;
    mutable int m_connections = 0;
};

} // namespace tapemill::test
