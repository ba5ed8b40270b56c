#pragma once

#include "DriveMap.h"
#include "Log.h"
#include "ProgramDialogs.h"
#include "settings/SettingsStore.h"

#include <optional>
#include <ostream>

namespace tapemill {

// The start-up dialogs on a console, which cannot show them: the settings
// dialog says what is wrong and ends the program, the start-time dialog
// takes its answer from the command line or ends the program.
class ConsoleDialogs : public ProgramDialogs {
public:
    ConsoleDialogs(const SettingsStore& settings, const DriveMap& drives, std::optional<StartTimeChoice> startTime,
                   std::ostream& err, Log& log);

    bool runSettingsDialog(const QString& title, const QString& validationMessage) override;
    // Ends the program: without the dialog nothing can be set.
    void reportUnreadableSettings(const QString& message) override;
    StartTimeChoice runStartTimeDialog() override;

private:
    const SettingsStore& m_settings;
    const DriveMap& m_drives;
    std::optional<StartTimeChoice> m_startTime;
    std::ostream& m_err;
    Log& m_log; // keeps what ended the start, beside standard error
};

} // namespace tapemill
