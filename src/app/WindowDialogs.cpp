/*
 * Passes the program's dialog requests on to the settings and start-time dialogs and to the
 * platform's message boxes, with the given window as owner.
 */
#include "WindowDialogs.h"

#include "Catalogue.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/StartTimeDialog.h"

namespace tapemill {

WindowDialogs::WindowDialogs(const Platform& platform, SettingsStore& settings, QWidget* owner)
    : m_platform(platform), m_settings(settings), m_owner(owner)
{
}

// The dialog shows its own validation messages when OK is pressed.
bool WindowDialogs::runSettingsDialog(const QString& title, const QString&)
{
    return RunSettingsDialog(m_platform, m_settings, title, m_owner);
}

void WindowDialogs::reportUnreadableSettings(const QString& message)
{
    // The text is shown in a critical box with only an OK button, under the catalogue title.
    m_platform.messageBoxes.show(message, GetRcString(MessageId::Title), MessageIcon::Critical, MessageButtons::Ok);
}

StartTimeChoice WindowDialogs::runStartTimeDialog()
{
    return RunStartTimeDialog(m_platform, m_settings, m_owner);
}

} // namespace tapemill
