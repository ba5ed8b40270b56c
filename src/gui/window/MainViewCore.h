#pragma once

#include "tray/StatusDisplay.h"
#include "window/ProcessExit.h"
#include "window/WindowHook.h"

#include <QTimer>

namespace tapemill {

class MainCommands;
class Power;
class TrayHost;
struct MainState;

// What the window and the console views share: the status display over
// their tray host, the hook, the timer Timer1 and the end of the program.
class MainViewCore {
public:
    // bInTray and bStopped are read and written in the state.
    MainViewCore(TrayHost& host, MainState& state, Power& power, ProcessExit exitProcess);

    StatusDisplay& display() { return m_display; }
    const StatusDisplay& display() const { return m_display; }
    WindowHook& hook() { return m_hook; }
    const WindowHook& hook() const { return m_hook; }

    void setCommands(MainCommands* commands) { m_commands = commands; }
    MainCommands* commands() const { return m_commands; }

    // 0 stops Timer1.
    void setTimerInterval(int milliseconds);
    // 0 while Timer1 is stopped.
    int timerInterval() const;

    // Releases the sleep lock and the tray icon, then ends the process.
    void endProgram(int exitCode);

private:
    StatusDisplay m_display;
    WindowHook m_hook;
    QTimer m_timer;
    MainCommands* m_commands = nullptr;
    ProcessExit m_exitProcess;
};

} // namespace tapemill
