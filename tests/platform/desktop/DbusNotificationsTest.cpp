/*
 * Drives DbusNotifications against a mock notification server on a private bus, and reads the
 * Notify and CloseNotification calls the mock recorded to see what it was asked to show and close.
 * NotificationServer starts the mock, advertising actions or not. The fixture connects the code
 * under test to that bus as "program". D-Bus calls arrive asynchronously, so notifiedUpTo first
 * sends a marker and waits for it, which ensures every earlier call has arrived before the test
 * looks. A mock that cannot start skips the test.
 */
#include "DbusNotifications.h"
#include "DbusMock.h"
#include "FakeServices.h"
#include "WaitUntil.h"

#include <QDBusArgument>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// This interface name serves both to start the mock and to emit ActionInvoked.
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A notification server as python-dbusmock's template makes it; it shows
// actions only when told so.
class NotificationServer : public DbusMock {
public:
    NotificationServer()
        : DbusMock(QStringLiteral("notification_daemon"), kInterface, QStringLiteral("/org/freedesktop/Notifications"))
    {
    }
    QString startShowingActions(bool actions)
    {
        // Actions are offered only through the capabilities parameter; an empty parameter starts
        // the mock without it. The returned text is empty on success, otherwise it gives the
        // reason to skip.
        return start(actions ? QStringLiteral(R"({"capabilities": "body actions"})") : QString());
    }

    struct Notified {
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Notified> notified()
    {
        QList<Notified> result;
        // Notify's arguments by position: 3 is the summary, 4 the body, and 5 the action list,
        // which arrives as a D-Bus argument and needs qdbus_cast to become a string list.
        for (const QVariantList& call : calls(QStringLiteral("Notify")))
            result.append({call.value(3).toString(), call.value(4).toString(), qdbus_cast<QStringList>(call.value(5))});
        return result;
    }
    QList<uint> closed()
    {
        QList<uint> result;
        // CloseNotification's only argument is the id of the notification to close.
        for (const QVariantList& call : calls(QStringLiteral("CloseNotification")))
            result.append(call.value(0).toUInt());
        return result;
    }
};

class DbusNotificationsTest : public ::testing::Test {
protected:
    void startServer(bool actions = false)
    {
        const QString problem = server.startShowingActions(actions);
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
    }
    QDBusConnection programBus() const { return server.bus().connect(QStringLiteral("program")); }
    // What the server was asked to show, but the markers. Calls from one
    // connection arrive in order: once a marker has arrived, so has everything
    // sent before it.
    QList<NotificationServer::Notified> notifiedUpTo(DbusNotifications& notifications)
    {
        // A fresh number for each call ensures that a marker left from an earlier call cannot end
        // the wait.
        const QString marker = QStringLiteral("marker %1").arg(++markers);
        notifications.notify(marker, marker, QString(), {});
        waitUntil([&] {
            const auto notified = server.notified();
            return !notified.isEmpty() && notified.constLast().summary == marker;
        });
        auto notified = server.notified();
        // The current marker and all earlier ones are dropped, so callers see only their own
        // notifications.
        notified.removeIf([](const auto& n) { return n.summary.startsWith(QLatin1String("marker ")); });
        return notified;
    }

    NotificationServer server;
    FakeDesktop desktop;
    int markers = 0;
};

// An action that opens a file, shared by several tests.
const NotificationAction kOpenLog{NotificationAction::Opens::File, QStringLiteral("/home/me/tapemill/Tapemill.log"),
                                  QStringLiteral("Open the log")};

} // namespace

TEST_F(DbusNotificationsTest, ShowsOneNotificationPerCauseUntilItIsWithdrawn)
{
    startServer();
    DbusNotifications notifications(desktop, programBus());
    const auto notifyFull = [&] {
        notifications.notify(QStringLiteral("card"), QStringLiteral("Not copied"), QStringLiteral("E:\\ is full."), {});
    };
    notifyFull();
    // The second notify for the same cause, while its first notification still stands, sends
    // nothing, which is why only two notifications are counted.
    notifyFull();
    notifications.notify(QStringLiteral("session"), QStringLiteral("Cannot convert"), QStringLiteral("Read-only."), {});
    auto notified = notifiedUpTo(notifications);
    ASSERT_EQ(notified.size(), 2);
    EXPECT_EQ(notified[0].summary, QStringLiteral("Not copied"));
    EXPECT_EQ(notified[0].body, QStringLiteral("E:\\ is full."));
    EXPECT_EQ(notified[1].summary, QStringLiteral("Cannot convert"));

    // The server numbers from 1, so the card's notification has id 1. Withdrawing closes it, and
    // after that the same cause is shown anew.
    notifications.withdraw(QStringLiteral("card"));
    EXPECT_TRUE(waitUntil([&] { return server.closed() == QList<uint>{1}; }));
    notifyFull();
    notified = notifiedUpTo(notifications);
    ASSERT_EQ(notified.size(), 3);
    EXPECT_EQ(notified[2].summary, QStringLiteral("Not copied"));
}

// Withdrawn before the server has said which notification it made: it is
// taken down once the server says so.
TEST_F(DbusNotificationsTest, TakesDownWhatWasWithdrawnWhileTheServerAnswered)
{
    startServer();
    DbusNotifications notifications(desktop, programBus());
    notifiedUpTo(notifications);
    // The marker took id 1, so this notification gets id 2. withdraw follows at once, before the
    // reply with that id can have come back.
    notifications.notify(QStringLiteral("card"), QStringLiteral("Not copied"), QString(), {});
    notifications.withdraw(QStringLiteral("card"));
    EXPECT_TRUE(waitUntil([&] { return server.closed() == QList<uint>{2}; }));
}

TEST_F(DbusNotificationsTest, OffersTheActionOnlyWhereTheServerShowsActions)
{
    // Each pass starts its own server, so the capability setting of one pass cannot carry over to
    // the next.
    for (const bool showsActions : {false, true}) {
        NotificationServer ownServer;
        const QString problem = ownServer.startShowingActions(showsActions);
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        DbusNotifications notifications(desktop, ownServer.bus().connect(QStringLiteral("program")));
        notifications.notify(QStringLiteral("log"), QStringLiteral("Cannot convert"), QString(), kOpenLog);
        ASSERT_TRUE(waitUntil([&] { return !ownServer.notified().isEmpty(); }));
        // With actions, the list holds key and label pairs: the action's label under "default" and
        // again under "open". Without actions, the list is empty.
        const QStringList expected = showsActions ? QStringList{QStringLiteral("default"), kOpenLog.label,
                                                                QStringLiteral("open"), kOpenLog.label}
                                                  : QStringList{};
        EXPECT_EQ(ownServer.notified().constFirst().actions, expected) << showsActions;
    }
}

TEST_F(DbusNotificationsTest, ThePickedActionOpensItsFileOrFolder)
{
    startServer(true);
    DbusNotifications notifications(desktop, programBus());
    notifications.notify(QStringLiteral("log"), QStringLiteral("Cannot convert"), QString(), kOpenLog);
    notifications.notify(QStringLiteral("folder"), QStringLiteral("Kept"), QString(),
                         NotificationAction{NotificationAction::Opens::Folder, QStringLiteral("/srv/rec/a b"),
                                            QStringLiteral("Open the folder")});
    ASSERT_TRUE(waitUntil([&] { return server.notified().size() == 2; }));
    // The server numbers its notifications from 1, in the order they came.
    const auto pick = [&](uint id, const QString& key) {
        // ActionInvoked carries the notification id and the action key, hence the signature "us".
        server.emitSignal(kInterface, QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, key});
    };
    pick(1, QStringLiteral("open"));
    EXPECT_TRUE(waitUntil([&] { return !desktop.urls.isEmpty(); }));
    // A file is opened through the desktop as a file URL built from its path.
    EXPECT_EQ(desktop.urls, QStringList{QStringLiteral("file:///home/me/tapemill/Tapemill.log")});
    pick(2, QStringLiteral("default"));
    EXPECT_TRUE(waitUntil([&] { return !desktop.folders.isEmpty(); }));
    // A folder is handed over as a plain path, space included, not as a URL.
    EXPECT_EQ(desktop.folders, QStringList{QStringLiteral("/srv/rec/a b")});
    // Another program's notification is not ours to act on.
    pick(7, QStringLiteral("default"));
    // The marker round trip gives the signal for id 7 time to be handled before counting, so a
    // total still at 2 shows that it was ignored.
    notifiedUpTo(notifications);
    EXPECT_EQ(desktop.urls.size() + desktop.folders.size(), 2);
}

// Without a server nothing is shown and nothing goes wrong; a server that
// comes later shows what is notified from then on.
TEST(DbusNotificationsWithoutServer, StaysQuietAndUsesAServerThatComesLater)
{
    FakeDesktop desktop;
    // A connection name that was never opened gives an unconnected bus; notify and withdraw on it
    // must simply do nothing.
    DbusNotifications withoutBus(desktop, QDBusConnection(QStringLiteral("no such connection")));
    withoutBus.notify(QStringLiteral("card"), QStringLiteral("Not copied"), QString(), kOpenLog);
    withoutBus.withdraw(QStringLiteral("card"));

    NotificationServer server;
    // The bus daemon runs before the mock itself is started.
    ASSERT_FALSE(server.bus().address().isEmpty()) << "dbus-daemon did not start";
    DbusNotifications notifications(desktop, server.bus().connect(QStringLiteral("program")));
    // Sent while no server owns the name, so it is lost. Only the notification after
    // startShowingActions reaches the server, which is why the first one seen is "Cannot convert".
    notifications.notify(QStringLiteral("card"), QStringLiteral("Not copied"), QString(), {});
    const QString problem = server.startShowingActions(false);
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    notifications.notify(QStringLiteral("session"), QStringLiteral("Cannot convert"), QString(), {});
    ASSERT_TRUE(waitUntil([&] { return !server.notified().isEmpty(); }));
    EXPECT_EQ(server.notified().constFirst().summary, QStringLiteral("Cannot convert"));
}
