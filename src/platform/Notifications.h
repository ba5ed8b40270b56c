#pragma once

#include <QString>
#include <optional>

namespace tapemill {

// What a notification offers to open: the log, or the folder that holds what
// went wrong.
struct NotificationAction {
    enum class Opens { File, Folder };
    Opens opens = Opens::Folder;
    QString nativePath;
    // The text of its button, where the desktop shows one.
    QString label;
};

// Desktop notifications, for what needs the user; successes stay quiet. A
// cause is the caller's key for one fault (a recording, a destination): it is
// notified once, however often it is met, until it is withdrawn.
class Notifications {
public:
    virtual ~Notifications() = default;
    // Shows the notification unless the cause has one out already; the action
    // is optional. Where the desktop shows none, nothing happens and nothing
    // is said.
    virtual void notify(const QString& cause, const QString& title, const QString& body,
                        const std::optional<NotificationAction>& action) = 0;
    // The cause is gone: its notification is taken down, and the cause, met
    // again, is notified again.
    virtual void withdraw(const QString& cause) = 0;
};

// Shows nothing: for tools and runs without a desktop.
class NullNotifications : public Notifications {
public:
    void notify(const QString&, const QString&, const QString&, const std::optional<NotificationAction>&) override {}
    void withdraw(const QString&) override {}
};

// The one null instance, for platforms that give no notifications.
inline Notifications& noNotifications()
{
    static NullNotifications none;
    return none;
}

} // namespace tapemill
