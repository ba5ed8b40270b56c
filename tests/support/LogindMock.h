#pragma once

#include "DbusMock.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace tapemill::test {

// logind stood in for by python-dbusmock's logind template on a bus of the
// test's own, with what it was asked.
class LogindMock {
public:
    LogindMock();

    // Empty when the mock runs; else why it does not (to skip the test).
    const QString& problem() const { return m_problem; }
    const PrivateBus& bus() const { return m_mock.bus(); }

    // The inhibitors logind holds, as "what/who/why/mode".
    QStringList inhibitors();
    // The calls of the method it has received, each with its arguments
    // joined by commas.
    QStringList calls(const QString& method);

private:
    DbusMock m_mock;
    QString m_problem;
};

} // namespace tapemill::test
