/*
 * Implements the recording window and dialogs used by controller tests. Calls from the controller
 * are logged into public fields that tests read. Hooking the window also takes the power lock. The
 * settings dialog runs a test-supplied handler, or is left by its exit button when none is set.
 */
#include "FakeMainWindow.h"

#include "Catalogue.h"

namespace tapemill::test {

// The starting menu states: Settings and Start are disabled and Power is checked, before the
// controller changes anything.
FakeMainWindow::FakeMainWindow(Power& power) : power(power)
{
    // The menu as the window is designed.
    menuEnabled = {{MenuEntry::Settings, false}, {MenuEntry::Power, true},     {MenuEntry::Stop, true},
                   {MenuEntry::Start, false},    {MenuEntry::OpenFolder, true}, {MenuEntry::OpenUrl, true},
                   {MenuEntry::BugReport, true}, {MenuEntry::Exit, true}};
    menuChecked[MenuEntry::Power] = true;
}

void FakeMainWindow::AddTrayIcon()
{
    // Adding the tray icon hides the window and counts how many times it was added.
    ++trayAdds;
    inTray = true;
    windowShown = false;
}

void FakeMainWindow::RemoveTrayIcon()
{
    inTray = false;
}

void FakeMainWindow::HookWindow()
{
    hooked = true;
    // The power lock follows the hook, so a test can see whether unhooking released it.
    power.inhibitSleep();
}

void FakeMainWindow::UnhookWindow()
{
    hooked = false;
    power.releaseSleep();
}

bool FakeMainWindow::takeTaskbarCreated()
{
    // Returns the flag and clears it, so each taskbar-created event is reported once.
    return std::exchange(taskbarCreated, false);
}

void FakeMainWindow::SetMainCaptions()
{
    captionsSet = true;
    // Each menu entry gets its catalogue caption; tests compare against these after the controller
    // has changed some.
    menuCaption = {{MenuEntry::Settings, GetRcString(MessageId::SettingsWhileRunning)}, {MenuEntry::Exit, GetRcString(MessageId::MenuExit)},
                   {MenuEntry::Power, GetRcString(MessageId::MenuStandby)},    {MenuEntry::BugReport, GetRcString(MessageId::MenuBugReport)},
                   {MenuEntry::OpenUrl, GetRcString(MessageId::MenuWebsite)},  {MenuEntry::Start, GetRcString(MessageId::Running)},
                   {MenuEntry::Stop, GetRcString(MessageId::Stop)},     {MenuEntry::OpenFolder, GetRcString(MessageId::OpenFolder)}};
}

QStringList FakeMainWindow::statusTexts() const
{
    QStringList texts;
    for (const ShownStatus& status : statuses)
        texts.append(status.text);
    return texts;
}

bool FakeDialogs::runSettingsDialog(const QString& title, const QString& validationMessage)
{
    settingsTitles.append(title);
    validationMessages.append(validationMessage);
    // With no handler set, true means leaving by the exit button, which ends the dialog loop.
    return onSettingsDialog ? onSettingsDialog() : true;
}

void FakeDialogs::reportUnreadableSettings(const QString& message)
{
    unreadableReports.append(message);
}

StartTimeChoice FakeDialogs::runStartTimeDialog()
{
    ++startTimeDialogs;
    return startTime;
}

} // namespace tapemill::test
