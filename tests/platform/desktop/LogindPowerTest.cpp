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
};

} // namespace

TEST_F(LogindPowerTest, HoldsOneBlockingSleepInhibitorUntilReleased)
{
    LogindPower power(programBus());
    EXPECT_FALSE(power.sleepInhibited());

    power.inhibitSleep();
    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    const QStringList held = logind.inhibitors();
    ASSERT_EQ(held.size(), 1);
    EXPECT_TRUE(held.constFirst().startsWith(QStringLiteral("sleep/")));
    EXPECT_TRUE(held.constFirst().endsWith(QStringLiteral("/block")));

    power.releaseSleep();
    EXPECT_FALSE(power.sleepInhibited());
    EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().isEmpty(); }));

    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    EXPECT_EQ(logind.inhibitors().size(), 1);
}

TEST_F(LogindPowerTest, SuspendsWithoutAskingTheUser)
{
    LogindPower power(programBus());
    power.requestSuspend();
    EXPECT_EQ(logind.calls(QStringLiteral("Suspend")), QStringList{QStringLiteral("false")});
}

TEST(LogindPowerWithoutLogind, CarriesOn)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    LogindPower power(bus.connect(QStringLiteral("program")));
    power.inhibitSleep();
    EXPECT_FALSE(power.sleepInhibited());
    power.requestSuspend();
    power.releaseSleep();
    EXPECT_FALSE(power.sleepInhibited());

    LogindPower withoutBus(QDBusConnection(QStringLiteral("no such connection")));
    withoutBus.inhibitSleep();
    EXPECT_FALSE(withoutBus.sleepInhibited());
}
