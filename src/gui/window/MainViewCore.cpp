/*
 * Owns the status display, the hook and Timer1, and sends each timer tick to the commands given by
 * setCommands.
 */
#include "MainViewCore.h"

#include "MainState.h"
#include "MainWindowView.h"

namespace tapemill {

MainViewCore::MainViewCore(TrayHost& host, MainState& state, Power& power, ProcessExit exitProcess)
    : m_display(host, state.bInTray, state.bStopped), m_hook(power), m_exitProcess(std::move(exitProcess))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Ticks that arrive before setCommands, or after it is given null, are dropped.
        if (m_commands)
            m_commands->onTimer();
    });
}

void MainViewCore::setTimerInterval(int milliseconds)
{
    // Zero or a negative interval stops the timer; a positive one restarts it, so 1000 gives one
    // tick a second.
    if (milliseconds <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(milliseconds);
}

int MainViewCore::timerInterval() const
{
    return m_timer.isActive() ? m_timer.interval() : 0;
}

void MainViewCore::endProgram(int exitCode)
{
    // The timer stops first so that no tick reaches the commands during shutdown.
    m_timer.stop();
    m_hook.UnhookWindow();
    m_display.RemoveTrayIcon();
    m_exitProcess(exitCode);
}

} // namespace tapemill
