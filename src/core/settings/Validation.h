#pragma once

#include "Platform.h"
#include "settings/SettingsValues.h"

#include <QString>

namespace tapemill {

// Removes leading and trailing blanks (spaces only, as the settings are
// trimmed everywhere).
QString TrimBlanks(const QString& text);

// Decides whether a full set of settings can be used (keys 0 to 5, 12 and
// 13; the run mode and deletion need no check). Returns "" when the set
// passes, else the message naming the first problem. A session file that uses
// the MP3 codec may make the codec registry entry ask the user a question.
QString ValidateSettings(const Platform& platform, const SettingsValues& values);

} // namespace tapemill
