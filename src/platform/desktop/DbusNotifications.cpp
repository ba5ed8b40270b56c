#include "DbusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace tapemill {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The notification server's urgency levels: a fault is "normal" (1), so that
// the server lets it go by itself as it does others.
constexpr uchar kNormalUrgency = 1;
// The server's own choice of how long a notification stays.
constexpr int kServerDefaultTimeout = -1;

} // namespace

DbusNotifications::DbusNotifications(Desktop& desktop, const QDBusConnection& sessionBus)
    : m_desktop(desktop), m_bus(sessionBus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void DbusNotifications::notify(const QString& cause, const QString& title, const QString& body,
                               const std::optional<NotificationAction>& action)
{
    if (m_out.contains(cause))
        return;
    m_out.insert(cause, Out{++m_lastSerial, 0, action});
    if (!m_bus.isConnected())
        return;
    const Waiting notification{cause, title, body};
    if (m_showsActions) {
        send(notification);
        return;
    }
    m_waiting.append(notification);
    askCapabilities();
}

void DbusNotifications::withdraw(const QString& cause)
{
    const Out out = m_out.take(cause);
    if (out.id != 0)
        close(out.id);
}

// Whether the server shows actions is asked once; a server that is not there
// is asked again with the next notification, which it may be by then.
void DbusNotifications::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    connect(callServer(QStringLiteral("GetCapabilities"), {}), &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                m_askingCapabilities = false;
                const QDBusPendingReply<QStringList> reply = *call;
                const QList<Waiting> waiting = std::exchange(m_waiting, {});
                if (reply.isError())
                    return;
                m_showsActions = reply.value().contains(QStringLiteral("actions"));
                for (const Waiting& notification : waiting)
                    send(notification);
            });
}

void DbusNotifications::send(const Waiting& notification)
{
    const auto out = m_out.constFind(notification.cause);
    if (out == m_out.cend())
        return;
    QStringList actions;
    if (out->action && m_showsActions.value_or(false)) {
        // "default" is a click on the notification, the other its button.
        actions = {QStringLiteral("default"), out->action->label, QStringLiteral("open"), out->action->label};
    }
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)},
                            {QStringLiteral("desktop-entry"), QStringLiteral("tapemill")}};
    const quint64 serial = out->serial;
    connect(callServer(QStringLiteral("Notify"),
                       {QStringLiteral("Tapemill"), 0u, QStringLiteral("tapemill"), notification.title,
                        notification.body, actions, hints, kServerDefaultTimeout}),
            &QDBusPendingCallWatcher::finished, this,
            [this, cause = notification.cause, serial](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError())
                    return;
                const auto out = m_out.find(cause);
                if (out != m_out.end() && out->serial == serial)
                    out->id = reply.value();
                else
                    close(reply.value()); // withdrawn while the server was answering
            });
}

void DbusNotifications::close(uint id)
{
    callServer(QStringLiteral("CloseNotification"), {id});
}

QDBusPendingCallWatcher* DbusNotifications::callServer(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return watcher;
}

void DbusNotifications::actionInvoked(uint id, const QString&)
{
    for (const Out& out : std::as_const(m_out)) {
        if (out.id != id || !out.action)
            continue;
        if (out.action->opens == NotificationAction::Opens::Folder)
            m_desktop.openFolder(out.action->nativePath);
        else
            m_desktop.openUrl(QUrl::fromLocalFile(out.action->nativePath).toString(QUrl::FullyEncoded));
        return;
    }
}

// Gone from the screen (let go, or put away by the user): the cause stays
// notified, and there is nothing left to take down.
void DbusNotifications::notificationClosed(uint id, uint)
{
    for (Out& out : m_out) {
        if (out.id == id)
            out.id = 0;
    }
}

} // namespace tapemill
