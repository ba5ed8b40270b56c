#pragma once

#include "ProgramContext.h"
#include "settings/SettingsValues.h"

#include <optional>

namespace tapemill {

// Loads the settings into the main-window state, with the settings dialog
// until they pass validation, and shows the start-time dialog in run-once
// mode. Timer1 does not tick meanwhile.
class SettingsLoader {
public:
    static constexpr int kTimerIntervalMs = 2000;

    explicit SettingsLoader(ProgramContext& context);

    void LoadSettings();
    // Shows the settings dialog with the title; ends the program when the
    // user leaves it through its exit button. Does not restart Timer1. The
    // validation message is for a console, which cannot show the dialog.
    void ShowSettings(const QString& title, const QString& validationMessage = QString());

private:
    // Why stored settings cannot be used yet.
    struct Problem {
        bool firstStart; // nothing has been set yet
        QString message; // the validation message otherwise
    };

    SettingsValues readSettings();
    std::optional<Problem> problemWith(const SettingsValues& values) const;
    void askStartTime();
    void prepareTargetFolder();

    ProgramContext& m_context;
    MainState& m_state;
    QString m_describedFolder; // the target folder whose writer detection the log has told
};

} // namespace tapemill
