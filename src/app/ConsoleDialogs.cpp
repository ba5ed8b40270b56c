/*
 * Answers the start-up dialogs for a run without windows. Each problem is written to the given
 * error stream together with what to do, kept in the log through keepStartupFailure, and the
 * program is ended with exitcode::kNeedsAnswer. Only the start-time question can be answered, and
 * only from the choice the command line passed to the constructor.
 */
#include "ConsoleDialogs.h"

#include "ProgramEnd.h"
#include "StartupFailure.h"
#include "tray/ConsoleTrayHost.h"

namespace tapemill {

ConsoleDialogs::ConsoleDialogs(const SettingsStore& settings, const DriveMap& drives,
                               std::optional<StartTimeChoice> startTime, std::ostream& err, Log& log)
    : m_settings(settings), m_drives(drives), m_startTime(startTime), m_err(err), m_log(log)
{
}

bool ConsoleDialogs::runSettingsDialog(const QString&, const QString& validationMessage)
{
    // An empty validation message is taken to mean that no settings exist yet. trimmed drops the
    // surrounding blanks and line breaks, so the reason fits one line.
    const QString reason = validationMessage.isEmpty() ? QStringLiteral("there are no settings yet")
                                                       : validationMessage.trimmed();
    const QString file = m_settings.settingsFilePath();
    m_err << "tapemill: the settings cannot be used: " << reason.toStdString() << '\n'
          << "tapemill: set them with `tapemill --configure` (the settings file is "
          << m_drives.toNative(file).value_or(file).toStdString() << ")\n";
    keepStartupFailure(QStringLiteral("the settings cannot be used: ") + reason, m_log, nullptr);
    EndProgram(exitcode::kNeedsAnswer);
}

void ConsoleDialogs::reportUnreadableSettings(const QString& message)
{
    m_err << "tapemill: " << ConsoleTrayHost::oneLine(message).toStdString() << '\n';
    keepStartupFailure(ConsoleTrayHost::oneLine(message), m_log, nullptr);
    EndProgram(exitcode::kNeedsAnswer);
}

StartTimeChoice ConsoleDialogs::runStartTimeDialog()
{
    // Every call returns the same choice from the command line.
    if (m_startTime)
        return *m_startTime;
    m_err << "tapemill: the run-once mode needs a start time: give --start HH:MM or --run-now\n";
    keepStartupFailure(QStringLiteral("the run-once mode needs a start time"), m_log, nullptr);
    EndProgram(exitcode::kNeedsAnswer);
}

} // namespace tapemill
