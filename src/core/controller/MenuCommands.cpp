/*
 * Carries out the menu and settings-button commands on the shared state and view: Stop and Start
 * flip bStopped and swap the entries' enabled states and captions, the settings commands pause
 * Timer1 around the modal dialog, and Exit and closing set bStopped before ending the program or
 * removing the tray icon.
 */
#include "MenuCommands.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "SiteBase.h"

namespace tapemill {

MenuCommands::MenuCommands(ProgramContext& context, SettingsLoader& loader)
    : m_context(context), m_state(context.state), m_loader(loader)
{
}

void MenuCommands::StopCommand()
{
    MainWindowView& view = m_context.view;
    m_state.bStopped = true;
    view.ShowStatus(GetRcString(MessageId::Stopped), StatusIcon::Stopped);
    view.setMenuEnabled(MenuEntry::Start, true);
    view.setMenuEnabled(MenuEntry::Settings, true);
    view.setMenuEnabled(MenuEntry::Stop, false);
    view.setMenuCaption(MenuEntry::Start, GetRcString(MessageId::Start));
    view.setMenuCaption(MenuEntry::Stop, GetRcString(MessageId::Stopped));
    view.setMenuCaption(MenuEntry::Settings, GetRcString(MessageId::Settings));
    // Pending events run first; unhooking then stops refusing the system's suspend requests.
    m_context.platform.events.processPending();
    view.UnhookWindow();
}

void MenuCommands::StartCommand()
{
    MainWindowView& view = m_context.view;
    m_state.bStopped = false;
    view.setMenuEnabled(MenuEntry::Start, false);
    view.setMenuEnabled(MenuEntry::Settings, false);
    view.setMenuEnabled(MenuEntry::Stop, true);
    view.setMenuCaption(MenuEntry::Start, GetRcString(MessageId::Running));
    view.setMenuCaption(MenuEntry::Stop, GetRcString(MessageId::Stop));
    view.setMenuCaption(MenuEntry::Settings, GetRcString(MessageId::SettingsWhileRunning));
}

// Values saved in the dialog wait for the settings command or the next start.
void MenuCommands::SettingsButton()
{
    // bInCycle is the polling cycle's re-entry guard: while a cycle runs, the button does nothing.
    if (m_state.bInCycle)
        return;
    // No tick may start a cycle while the dialog runs; the fixed interval returns afterwards.
    m_context.view.setTimerInterval(0);
    m_loader.ShowSettings(GetRcString(MessageId::AvailableWhenRerun));
    m_context.view.setTimerInterval(SettingsLoader::kTimerIntervalMs);
}

void MenuCommands::SettingsCommand()
{
    if (!m_state.bStopped)
        return;
    SettingsButton();
    // Loads the settings again, so values saved in the dialog take effect at once from the menu.
    m_loader.LoadSettings();
}

void MenuCommands::TogglePower()
{
    // The flipped check mark is saved as "1" or "0" under the stand-by key.
    const bool checked = !m_context.view.isMenuChecked(MenuEntry::Power);
    m_context.view.setMenuChecked(MenuEntry::Power, checked);
    m_context.settings.WriteSetting(key::kStandby, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

// The file manager gets the folder as one argument, never through a shell.
void MenuCommands::OpenFolder()
{
    const WinPath folder = m_state.settings.sTargetFolder / QString();
    // A target folder with no Linux path on any drive opens nothing.
    if (const auto native = m_context.platform.drives.toNative(folder))
        m_context.platform.desktop.openFolder(*native);
}

void MenuCommands::OpenHomePage()
{
    m_context.platform.desktop.openUrl(GetSiteBase() + QStringLiteral("index.html"));
}

void MenuCommands::OpenReportPage()
{
    m_context.platform.desktop.openUrl(GetSiteBase() + QStringLiteral("query.html"));
}

// A conversion in progress is left as it is; its encoder writes under a
// temporary name, so nothing half-done counts as converted.
void MenuCommands::Exit()
{
    m_state.bStopped = true;
    m_context.platform.events.processPending();
    m_context.view.UnhookWindow();
    // Throws, unwinding to MainController::run, which ends the process.
    EndProgram(exitcode::kNormal);
}

void MenuCommands::CloseRequested()
{
    m_state.bStopped = true;
    m_context.view.RemoveTrayIcon();
}

} // namespace tapemill
