/*
 * Small fakes that record what the program asks of power, windows and messages. Sleep inhibition
 * counts only changes to held, and a suspend request notes whether sleep was held at that moment.
 * Windows get ids from 1 upward, so 0 stays free to mean not found.
 */
#include "FakeServices.h"

namespace tapemill::test {

void FakePower::inhibitSleep()
{
    // Counts only when not already held, so repeated calls count once.
    if (!m_inhibited)
        ++inhibitTaken;
    m_inhibited = true;
}

void FakePower::releaseSleep()
{
    m_inhibited = false;
}

void FakePower::requestSuspend()
{
    ++suspendRequests;
    inhibitedAtSuspend = m_inhibited;
}

WindowSystem::WindowId FakeWindowSystem::addWindow(const QString& windowClass, const QString& title, WindowId parent)
{
    const WindowId id = m_next++;
    m_windows.insert(id, {windowClass, title, parent});
    return id;
}

WindowSystem::WindowId FakeWindowSystem::findWindow(const QString& windowClass, const QString& title)
{
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        // Only top-level windows, those with parent 0, match here.
        if (it->parent == 0 && it->windowClass == windowClass && it->title == title)
            return it.key();
    }
    return 0;
}

WindowSystem::WindowId FakeWindowSystem::findChild(WindowId parent, const QString& windowClass, const QString& text)
{
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        // A zero parent matches no child.
        if (parent != 0 && it->parent == parent && it->windowClass == windowClass && it->title == text)
            return it.key();
    }
    return 0;
}

void FakeWindowSystem::postMessage(WindowId window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Messages are only recorded, in order, for the test to check.
    posted.append({window, message, wParam, lParam});
}

} // namespace tapemill::test
