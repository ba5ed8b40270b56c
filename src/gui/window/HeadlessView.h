#pragma once

#include "MainWindowView.h"
#include "tray/ConsoleTrayHost.h"
#include "window/MainMenuLayout.h"
#include "window/MainViewCore.h"

#include <array>
#include <iosfwd>

namespace tapemill {

class Clock;

// The main window on a console without a display: every status that would
// reach the tray is printed as one line "HH:mm:ss <state> <text>"; there is
// no menu to show, but the check marks are kept, since the stand-by option
// is one. Ticks come from Timer1 as in the window.
class HeadlessView : public MainWindowView {
public:
    // On a terminal, progress is shown on a line written over in place.
    HeadlessView(MainState& state, Power& power, const Clock& clock, std::ostream& out, bool terminal = false,
                 ProcessExit exitProcess = exitProcessNow);

    void setCommands(MainCommands* commands) override { m_core.setCommands(commands); }
    void ShowStatus(const QString& text, StatusIcon iconId) override { m_core.display().ShowStatus(text, iconId); }
    void ShowProgress(const QString& progress) override { m_core.display().ShowProgress(progress); }
    // Written over in place on a terminal, left out elsewhere, as progress.
    void ShowPassingStatus(const QString& text, StatusIcon) override { m_core.display().ShowProgress(text); }
    void setAttention(const QStringList& reasons) override { m_core.display().setAttention(reasons); }
    void setStatusBoxText(const QString&) override {}
    void repaint() override {}
    void setMainIcon(StatusIcon iconId) override { m_core.display().setIcon(iconId); }
    void AddTrayIcon() override { m_core.display().AddTrayIcon(); }
    void RemoveTrayIcon() override { m_core.display().RemoveTrayIcon(); }
    void HookWindow() override { m_core.hook().HookWindow(); }
    void UnhookWindow() override { m_core.hook().UnhookWindow(); }
    bool takeTaskbarCreated() override { return m_core.hook().takeTaskbarCreated(); }
    // The console is where its statuses go; it has no window to show.
    bool trayHostPresent() const override { return true; }
    void showWindow() override {}
    void SetMainCaptions() override;
    void setMenuEnabled(MenuEntry, bool) override {}
    void setMenuCaption(MenuEntry, const QString&) override {}
    bool isMenuChecked(MenuEntry entry) const override;
    void setMenuChecked(MenuEntry entry, bool checked) override;
    void setTimerInterval(int milliseconds) override { m_core.setTimerInterval(milliseconds); }
    void endProgram(int exitCode) override { m_core.endProgram(exitCode); }

    int timerInterval() const { return m_core.timerInterval(); }
    bool isHooked() const { return m_core.hook().isHooked(); }

private:
    ConsoleTrayHost m_trayHost;
    MainViewCore m_core;
    std::array<bool, kMainMenuItems.size()> m_checked{};
};

} // namespace tapemill
