#include "WindowHook.h"

#include "Power.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

namespace tapemill {

WindowHook::WindowHook(Power& power, QObject* parent) : QObject(parent), m_power(power) {}

void WindowHook::watchTrayHost(const QDBusConnection& sessionBus)
{
    delete m_watcher;
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(kTrayHostService), sessionBus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { onTrayHostOwnerChanged(newOwner); });
}

void WindowHook::HookWindow()
{
    if (m_hooked)
        return;
    m_hooked = true;
    m_power.inhibitSleep();
}

void WindowHook::UnhookWindow()
{
    if (!m_hooked)
        return;
    m_hooked = false;
    m_power.releaseSleep();
}

bool WindowHook::takeTaskbarCreated()
{
    const bool created = m_taskbarCreated;
    m_taskbarCreated = false;
    return created;
}

void WindowHook::onTrayHostOwnerChanged(const QString& newOwner)
{
    // Only a hooked window hears of it; a host that appears otherwise is
    // missed, as the icon's later updates only modify it.
    if (m_hooked && !newOwner.isEmpty())
        m_taskbarCreated = true;
}

} // namespace tapemill
