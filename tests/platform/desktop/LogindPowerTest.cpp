/*
 * Checks LogindPower against a mock logind on a private bus. Repeated inhibitSleep calls must hold
 * a single blocking sleep inhibitor until releaseSleep, requestSuspend must call Suspend without
 * asking the user, and without logind the calls must fail quietly, writing only the log lines the
 * test counts. The fixture skips when the mock reports a problem.
 */
#include "FakeLog.h"
#include "LogindMock.h"
#include "LogindPower.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

class LogindPowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!logind.problem().isEmpty())
            GTEST_SKIP() << logind.problem().toStdString();
    }
    QDBusConnection programBus() const { return logind.bus().connect(QStringLiteral("program")); }

    LogindMock logind;
    FakeLog log;
};

} // namespace

TEST_F(LogindPowerTest, HoldsOneBlockingSleepInhibitorUntilReleased)
{
    LogindPower power(log, programBus());
    EXPECT_FALSE(power.sleepInhibited());

    power.inhibitSleep();
    // A second call while the lock is held takes no second inhibitor, so the mock still lists one.
    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    const QStringList held = logind.inhibitors();
    ASSERT_EQ(held.size(), 1);
    // The mock lists each inhibitor as its kind of lock, other fields, and its mode, separated by
    // slashes; only the first and last are checked.
    EXPECT_TRUE(held.constFirst().startsWith(QStringLiteral("sleep/")));
    EXPECT_TRUE(held.constFirst().endsWith(QStringLiteral("/block")));

    power.releaseSleep();
    EXPECT_FALSE(power.sleepInhibited());
    // sleepInhibited turns false at once, but the release reaches the mock asynchronously, hence
    // the wait.
    EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().isEmpty(); }));

    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    EXPECT_EQ(logind.inhibitors().size(), 1);
}

TEST_F(LogindPowerTest, SuspendsWithoutAskingTheUser)
{
    LogindPower power(log, programBus());
    power.requestSuspend();
    // Suspend's interactive argument, recorded by the mock as text.
    EXPECT_EQ(logind.calls(QStringLiteral("Suspend")), QStringList{QStringLiteral("false")});
}

// Without logind or without a bus, conversions go on, and the log says so
// in plain words: the lock's failure once, not on every tick, and every
// stand-by request that fails, each after the lock's failure was said.
TEST(LogindPowerWithoutLogind, CarriesOnAndSaysSoOnce)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakeLog log;
    LogindPower power(log, bus.connect(QStringLiteral("program")));
    // Two rounds of three ticks each: six failed inhibit attempts give one log line, and the two
    // failed suspend requests give one line each, three in all.
    for (int countdown = 0; countdown < 2; ++countdown) {
        for (int tick = 0; tick < 3; ++tick) {
            power.inhibitSleep();
            EXPECT_FALSE(power.sleepInhibited());
            power.releaseSleep();
        }
        power.requestSuspend();
    }
    EXPECT_EQ(log.lines.size(), 3) << log.lines.join(u'\n').toStdString();
    EXPECT_EQ(log.linesWith(QStringLiteral("Stand-by cannot be held off during conversions: logind cannot be "
                                           "reached"))
                  .size(),
              1);
    EXPECT_EQ(log.linesWith(QStringLiteral("The computer cannot be put into stand-by")).size(), 2);

    FakeLog alone;
    // With no bus at all, repeated attempts still log only once.
    LogindPower withoutBus(alone, QDBusConnection(QStringLiteral("no such connection")));
    withoutBus.inhibitSleep();
    withoutBus.inhibitSleep();
    EXPECT_FALSE(withoutBus.sleepInhibited());
    EXPECT_EQ(alone.lines.size(), 1);
}
