#pragma once

#include "schedule/StartTimeChoice.h"

#include <QString>

namespace tapemill {

// The two modal dialogs start-up opens: as windows, or on a console that
// cannot show them.
class ProgramDialogs {
public:
    virtual ~ProgramDialogs() = default;

    // Shows the settings dialog with the given title; true when the user left
    // it through its exit button. The validation message (empty on a first
    // start) is for a console, which cannot show the dialog.
    virtual bool runSettingsDialog(const QString& title, const QString& validationMessage) = 0;
    // Says that the settings file cannot be read as text, before the
    // settings dialog opens with every default.
    virtual void reportUnreadableSettings(const QString& message) = 0;
    virtual StartTimeChoice runStartTimeDialog() = 0;
};

} // namespace tapemill
