#pragma once

#include "Log.h"
#include "Power.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

namespace tapemill {

// Power through systemd-logind on the system bus: the lock is a "sleep"
// inhibitor in "block" mode, held as long as its file descriptor is open;
// the stand-by request is Suspend without interaction. Failures (no system
// bus, no logind, a refusal) are said in the log in plain words, the lock's
// once until it is taken again, and otherwise ignored: conversions go on
// without.
class LogindPower : public Power {
public:
    explicit LogindPower(Log& log, const QDBusConnection& systemBus = QDBusConnection::systemBus());

    void inhibitSleep() override;
    void releaseSleep() override;
    bool sleepInhibited() const override { return m_lock.isValid(); }
    void requestSuspend() override;

private:
    QDBusMessage callManager(const QString& method, const QVariantList& arguments);

    Log& m_log;
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
    bool m_inhibitFailureLogged = false;
};

} // namespace tapemill
