#include "QtEventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tapemill {

void QtEventPump::processPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sinceEvents.restart();
}

void QtEventPump::keepResponsive()
{
    if (m_sinceEvents.elapsed() >= kResponsiveMs)
        processPending();
}

void QtEventPump::waitForEvents(int maxMilliseconds)
{
    // The timer bounds the wait: WaitForMoreEvents returns as soon as any
    // event, this one included, has been handled.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.start(maxMilliseconds);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tapemill
