#pragma once

#include <QObject>

class QDBusConnection;
class QDBusServiceWatcher;

namespace tapemill {

class Power;

// The main window's hook: while hooked the program refuses the system's
// suspend requests (it holds the power lock), and it notices when the tray
// host appears anew on the session bus, so that the next tick can put the
// icon back.
class WindowHook : public QObject {
    Q_OBJECT
public:
    // The tray host the desktop's tray icons register with.
    static constexpr const char* kTrayHostService = "org.kde.StatusNotifierWatcher";

    explicit WindowHook(Power& power, QObject* parent = nullptr);

    // Starts watching for the tray host on that bus; without it the notice
    // never comes.
    void watchTrayHost(const QDBusConnection& sessionBus);

    // Both may be called any number of times in any order; the lock is taken
    // once however often HookWindow runs.
    void HookWindow();
    void UnhookWindow();
    bool isHooked() const { return m_hooked; }

    // Whether the tray host appeared anew while hooked; reading clears it.
    bool takeTaskbarCreated();

private:
    void onTrayHostOwnerChanged(const QString& newOwner);

    Power& m_power;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_hooked = false;
    bool m_taskbarCreated = false;
};

} // namespace tapemill
