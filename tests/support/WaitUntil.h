#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace tapemill::test {

// For tests with real processes: runs events and polls the condition until
// it holds or the deadline passes; returns whether it holds.
template <typename Condition>
bool waitUntil(Condition condition, int deadlineMs = 30000)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace tapemill::test
