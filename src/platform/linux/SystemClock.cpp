/*
 * Implements Clock with Qt's local wall-clock time and a sleep that blocks the calling thread.
 */
#include "SystemClock.h"

#include <QThread>

namespace tapemill {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace tapemill
