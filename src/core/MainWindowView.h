#pragma once

#include "StatusSink.h"

#include <QString>
#include <QStringList>

namespace tapemill {

// The entries of the menu mnuFile, top to bottom.
enum class MenuEntry { Settings, Power, Stop, Start, OpenFolder, OpenUrl, BugReport, Exit };

// What the main window's user does; the controller handles it.
class MainCommands {
public:
    virtual ~MainCommands() = default;
    virtual void onTimer() = 0;               // a tick of Timer1
    virtual void onMenu(MenuEntry entry) = 0; // a menu entry was picked
    virtual void onSettingsButton() = 0;      // cmdSetting
    virtual void onCloseRequested() = 0;      // the window is being closed
};

// The main window as the program logic sees it: the window with its tray
// icon, or, without a display, the console.
class MainWindowView : public StatusSink {
public:
    virtual void setCommands(MainCommands* commands) = 0;

    // ShowStatus (from StatusSink): caption, icon and tray tip follow the status.
    virtual void setStatusBoxText(const QString& text) = 0; // txtStatus
    // How far the conversion is ("42% · 3:10 left"), below the status.
    virtual void ShowProgress(const QString& progress) = 0;
    // What only the user can mend, each said whole, the latest last (empty:
    // nothing): the icon and the tip show that the user is needed.
    virtual void setAttention(const QStringList& reasons) = 0;
    virtual void repaint() = 0;
    virtual void setMainIcon(StatusIcon iconId) = 0;

    virtual void AddTrayIcon() = 0;
    virtual void RemoveTrayIcon() = 0;
    // While hooked the program refuses the system's suspend requests.
    virtual void HookWindow() = 0;
    virtual void UnhookWindow() = 0;
    // Whether the tray host appeared anew while hooked; reading clears it.
    virtual bool takeTaskbarCreated() = 0;
    // Whether a tray host is there to hold the icon; without one the window
    // is shown (AddTrayIcon hides it again).
    virtual bool trayHostPresent() const = 0;
    virtual void showWindow() = 0;

    virtual void SetMainCaptions() = 0;
    virtual void setMenuEnabled(MenuEntry entry, bool enabled) = 0;
    virtual void setMenuCaption(MenuEntry entry, const QString& caption) = 0;
    virtual bool isMenuChecked(MenuEntry entry) const = 0;
    virtual void setMenuChecked(MenuEntry entry, bool checked) = 0;

    // 0 stops Timer1.
    virtual void setTimerInterval(int milliseconds) = 0;

    // Ends the process at once: releases the sleep lock and the tray icon,
    // then exits without running the window's closing steps. Fakes return.
    virtual void endProgram(int exitCode) = 0;
};

} // namespace tapemill
