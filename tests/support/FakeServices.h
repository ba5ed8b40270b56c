#pragma once

#include "Desktop.h"
#include "FolderClaim.h"
#include "InstanceLock.h"
#include "Notifications.h"
#include "Power.h"
#include "WindowSystem.h"

#include <QList>
#include <QMap>
#include <QStringList>

namespace tapemill::test {

class FakePower : public Power {
public:
    void inhibitSleep() override;
    void releaseSleep() override;
    bool sleepInhibited() const override { return m_inhibited; }
    void requestSuspend() override;

    int inhibitTaken = 0; // times the lock was actually taken
    int suspendRequests = 0;
    bool inhibitedAtSuspend = false;

private:
    bool m_inhibited = false;
};

class FakeDesktop : public Desktop {
public:
    void openUrl(const QString& address) override { urls.append(address); }
    void openFolder(const QString& nativeFolder) override { folders.append(nativeFolder); }

    QStringList urls;
    QStringList folders;
};

// Keeps what the user would see: one notification per cause until it is
// withdrawn.
class FakeNotifications : public Notifications {
public:
    struct Shown {
        QString cause;
        QString title;
        QString body;
        std::optional<NotificationAction> action;
    };
    void notify(const QString& cause, const QString& title, const QString& body,
                const std::optional<NotificationAction>& action) override
    {
        if (!out.contains(cause)) {
            out.append(cause);
            shown.append({cause, title, body, action});
        }
    }
    void withdraw(const QString& cause) override
    {
        if (out.removeOne(cause))
            withdrawn.append(cause);
    }

    QList<Shown> shown;
    QStringList out; // causes whose notification is still out
    QStringList withdrawn;
};

class FakeInstanceLock : public InstanceLock {
public:
    Outcome acquire() override { return outcome; }
    QString problem() const override { return QStringLiteral("the lock file cannot be opened"); }
    bool heldByAnother() const override { return outcome == Outcome::HeldByAnother; }
    // Recordings folders are claimed for real: two fake platforms in one
    // test are two programs.
    bool claimFolder(const QString& nativeFolder) override { return folderClaim.claim(nativeFolder); }
    Outcome outcome = Outcome::Acquired;
    FolderClaim folderClaim;
};

struct PostedMessage {
    WindowSystem::WindowId window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Windows the test puts up: top-level ones by class and title, children by
// class and text.
class FakeWindowSystem : public WindowSystem {
public:
    WindowId addWindow(const QString& windowClass, const QString& title, WindowId parent = 0);

    WindowId findWindow(const QString& windowClass, const QString& title) override;
    WindowId findChild(WindowId parent, const QString& windowClass, const QString& text) override;
    void postMessage(WindowId window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

    QList<PostedMessage> posted;

private:
    struct Window {
        QString windowClass;
        QString title;
        WindowId parent;
    };
    QMap<WindowId, Window> m_windows;
    WindowId m_next = 1;
};

} // namespace tapemill::test
