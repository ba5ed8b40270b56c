/*
 * Loads the stored settings into the main state and shows the settings dialog, again and again,
 * until the stored values either pass validation or are all empty (a first start), with the timer
 * stopped all the while. Once they pass, it passes the quiet seconds to writer detection, logs how
 * writers are detected in the target folder (once per folder), shows that folder in the status,
 * and asks for a start time unless the run mode is Always. The timer is set to its interval again
 * only after all of this.
 */
#include "SettingsLoader.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "WinPath.h"
#include "cycle/OutputNaming.h"
#include "settings/Validation.h"

namespace tapemill {

SettingsLoader::SettingsLoader(ProgramContext& context) : m_context(context), m_state(context.state) {}

void SettingsLoader::LoadSettings()
{
    MainWindowView& view = m_context.view;
    view.setTimerInterval(0);
    SettingsValues values;
    // Each round reads the store again, so values saved by the dialog are checked on the next
    // pass; the loop is left only when problemWith finds nothing wrong.
    for (;;) {
        values = readSettings();
        // Such a file reads as no settings at all; the user is told why.
        if (const auto unreadable = m_context.settings.unreadableMessage())
            m_context.dialogs.reportUnreadableSettings(*unreadable);
        const std::optional<Problem> problem = problemWith(values);
        if (!problem)
            break;
        // The dialogs take an empty message for a first start.
        ShowSettings(QString(), problem->firstStart ? QString() : problem->message);
    }
    // The main state takes settings only after they pass, so nothing downstream ever sees values
    // that failed validation.
    m_state.settings = SettingsFromValues(values);
    prepareTargetFolder();

    const QString text = GetRcText(MessageId::TargetFolderIs, {FixDriveRoot(m_state.settings.sTargetFolder)});
    view.setStatusBoxText(text);
    view.ShowStatus(text, StatusIcon::Idle);
    askStartTime();
    view.setTimerInterval(kTimerIntervalMs);
}

SettingsValues SettingsLoader::readSettings()
{
    const SettingsStore& store = m_context.settings;
    // Only the exact text "1" turns the power entry on; a missing key reads as "0".
    const bool standby = store.ReadSetting(key::kStandby, QStringLiteral("0")) == QLatin1String("1");
    m_context.view.setMenuChecked(MenuEntry::Power, standby);
    return ReadStoredValues(store);
}

std::optional<SettingsLoader::Problem> SettingsLoader::problemWith(const SettingsValues& values) const
{
    // A first start needs all six fields empty; a partly filled set goes to validation instead.
    const bool firstStart = values.targetFolder.isEmpty() && values.extIndex.isEmpty() && values.otherExt.isEmpty()
        && values.sessionFile.isEmpty() && values.useMemoryCard.isEmpty() && values.cardDrive.isEmpty();
    if (firstStart)
        return Problem{true, QString()};
    const QString message = ValidateSettings(m_context.platform, values);
    if (message.isEmpty())
        return std::nullopt;
    return Problem{false, message};
}

// Says once per target folder how writers are detected there.
void SettingsLoader::prepareTargetFolder()
{
    Platform& platform = m_context.platform;
    platform.writers.setQuietSeconds(m_context.settings.QuietSeconds());
    const auto folder = platform.files.nativePath(m_state.settings.sTargetFolder / QString());
    // Without a native path nothing is logged, but the quiet seconds are already passed on.
    if (!folder)
        return;
    // m_describedFolder starts empty, so the first folder with a native path is always logged; a
    // later load with the same folder is not.
    if (*folder != m_describedFolder) {
        platform.log.write(platform.writers.describe(*folder));
        m_describedFolder = *folder;
    }
}

void SettingsLoader::askStartTime()
{
    if (m_state.settings.runMode == RunMode::Always)
        return;
    const StartTimeChoice choice = m_context.dialogs.runStartTimeDialog();
    // On Exit, EndProgram is called before the start fields are touched.
    if (choice.kind == StartTimeChoice::Kind::Exit)
        EndProgram(exitcode::kNormal);
    m_state.StartHH = choice.StartHH;
    m_state.StartMM = choice.StartMM;
    m_state.MinutesLeft = choice.MinutesLeft;
}

void SettingsLoader::ShowSettings(const QString& title, const QString& validationMessage)
{
    m_context.view.setTimerInterval(0);
    m_state.sFrmSettingsTitle = title;
    // The dialog returns true when it is left through its exit button.
    if (m_context.dialogs.runSettingsDialog(title, validationMessage))
        EndProgram(exitcode::kNormal);
}

} // namespace tapemill
