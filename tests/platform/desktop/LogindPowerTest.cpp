#include "LogindPower.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kPython = QStringLiteral("/usr/bin/python3");

// logind stood in for by python-dbusmock's logind template on a bus of the
// test's own.
class LogindPowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kPython)
            || QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            GTEST_SKIP() << "python3-dbusmock is not installed";
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(m_bus.startService(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                 QStringLiteral("--template"), QStringLiteral("logind")}));
        ASSERT_TRUE(m_bus.waitForName(kLogind));
        m_observer = m_bus.connect(QStringLiteral("observer"));
    }

    // The inhibitors logind holds, as "what/who/why/mode".
    QStringList inhibitors()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = m_observer.call(call);
        QStringList result;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return result;
        const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            argument.beginStructure();
            argument >> what >> who >> why >> mode >> uid >> pid;
            argument.endStructure();
            result.append(QStringList{what, who, why, mode}.join(u'/'));
        }
        argument.endArray();
        return result;
    }

    // The calls the mock has received, by method name with their arguments.
    QStringList calls(const QString& method)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                           QStringLiteral("GetMethodCalls"));
        call.setArguments({method});
        const QDBusMessage reply = m_observer.call(call);
        QStringList result;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return result;
        const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            qulonglong time = 0;
            QVariantList arguments;
            argument.beginStructure();
            argument >> time >> arguments;
            argument.endStructure();
            QStringList texts;
            for (const QVariant& value : arguments)
                texts.append(value.toString());
            result.append(texts.join(u','));
        }
        argument.endArray();
        return result;
    }

    PrivateBus m_bus;
    QDBusConnection m_observer{QString()};
};

} // namespace

TEST_F(LogindPowerTest, HoldsOneBlockingSleepInhibitorUntilReleased)
{
    LogindPower power(m_bus.connect(QStringLiteral("program")));
    EXPECT_FALSE(power.sleepInhibited());

    power.inhibitSleep();
    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    const QStringList held = inhibitors();
    ASSERT_EQ(held.size(), 1);
    EXPECT_TRUE(held.constFirst().startsWith(QStringLiteral("sleep/")));
    EXPECT_TRUE(held.constFirst().endsWith(QStringLiteral("/block")));

    power.releaseSleep();
    EXPECT_FALSE(power.sleepInhibited());
    EXPECT_TRUE(waitUntil([&] { return inhibitors().isEmpty(); }));

    power.inhibitSleep();
    EXPECT_TRUE(power.sleepInhibited());
    EXPECT_EQ(inhibitors().size(), 1);
}

TEST_F(LogindPowerTest, SuspendsWithoutAskingTheUser)
{
    LogindPower power(m_bus.connect(QStringLiteral("program")));
    power.requestSuspend();
    EXPECT_EQ(calls(QStringLiteral("Suspend")), QStringList{QStringLiteral("false")});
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
