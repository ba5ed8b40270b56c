#include "FakeServices.h"
#include "PrivateBus.h"
#include "WaitUntil.h"
#include "window/WindowHook.h"

#include <QDBusServiceWatcher>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

TEST(WindowHook, HoldsTheSleepLockOnceWhileHooked)
{
    FakePower power;
    WindowHook hook(power);

    hook.UnhookWindow();
    EXPECT_FALSE(power.sleepInhibited()) << "unhooking before any hook does nothing";

    hook.HookWindow();
    hook.HookWindow();
    EXPECT_TRUE(power.sleepInhibited());
    EXPECT_EQ(power.inhibitTaken, 1);

    hook.UnhookWindow();
    EXPECT_FALSE(power.sleepInhibited());

    hook.HookWindow();
    EXPECT_TRUE(power.sleepInhibited()) << "hooking works again after unhooking";
    EXPECT_EQ(power.inhibitTaken, 2);
}

TEST(WindowHook, NoticesTheTrayHostComingBackOnlyWhileHooked)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakePower power;
    WindowHook hook(power);
    const QDBusConnection program = bus.connect(QStringLiteral("program"));
    hook.watchTrayHost(program);
    const QString service = QString::fromLatin1(WindowHook::kTrayHostService);
    // A watcher of the test's own on the same connection: once it has heard
    // of a change, so has the hook.
    int changes = 0;
    QDBusServiceWatcher witness(service, program, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&witness, &QDBusServiceWatcher::serviceRegistered, [&] { ++changes; });

    // The tray host starts while the window is not hooked: the notice is missed.
    QDBusConnection trayHost = bus.connect(QStringLiteral("tray host"));
    ASSERT_TRUE(trayHost.registerService(service));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(hook.takeTaskbarCreated());

    // It restarts while hooked: the next tick hears of it, once.
    hook.HookWindow();
    ASSERT_TRUE(trayHost.unregisterService(service));
    QDBusConnection restarted = bus.connect(QStringLiteral("restarted tray host"));
    ASSERT_TRUE(restarted.registerService(service));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
    EXPECT_TRUE(hook.takeTaskbarCreated());
    EXPECT_FALSE(hook.takeTaskbarCreated());
}
