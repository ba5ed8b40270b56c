#pragma once

#include "Desktop.h"
#include "Notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

class QDBusPendingCallWatcher;

namespace tapemill {

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications) on the session bus. Every call is made
// without waiting, so that a slow server never holds up the window or a
// conversion; without a bus or a server nothing is shown. The action is
// offered only where the server shows actions, and the desktop opens its
// file or folder when the user picks it.
class DbusNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    explicit DbusNotifications(Desktop& desktop, const QDBusConnection& sessionBus = QDBusConnection::sessionBus());

    void notify(const QString& cause, const QString& title, const QString& body,
                const std::optional<NotificationAction>& action) override;
    void withdraw(const QString& cause) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Out {
        // Tells a notification from a later one of the same cause.
        quint64 serial = 0;
        // The server's id, once it has answered.
        uint id = 0;
        std::optional<NotificationAction> action;
    };
    struct Waiting {
        QString cause;
        QString title;
        QString body;
    };

    void askCapabilities();
    void send(const Waiting& notification);
    void close(uint id);
    QDBusPendingCallWatcher* callServer(const QString& method, const QVariantList& arguments);

    Desktop& m_desktop;
    QDBusConnection m_bus;
    QHash<QString, Out> m_out;
    quint64 m_lastSerial = 0;
    // Whether the server shows actions, once it has said so.
    std::optional<bool> m_showsActions;
    bool m_askingCapabilities = false;
    // Notifications waiting for that answer.
    QList<Waiting> m_waiting;
};

} // namespace tapemill
