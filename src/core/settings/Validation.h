#pragma once

#include "Platform.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsValues.h"

#include <QString>

namespace tapemill {

// Removes leading and trailing blanks (spaces only, as the settings are
// trimmed everywhere).
QString TrimBlanks(const QString& text);

// Decides whether a full set of settings can be used, through the checks of
// the settings table in its order (the run mode and deletion need none).
// Returns "" when the set passes, else the message naming the first problem.
// A session file that uses the MP3 codec may make the codec registry entry
// ask the user a question.
QString ValidateSettings(const Platform& platform, const SettingsValues& values);

// The checks of the settings table.
Verdict CheckTargetFolder(const Platform& platform, const SettingsValues& values);
// The choice and the other extension.
Verdict CheckExtension(const Platform& platform, const SettingsValues& values);
// Its notice is the codec registry entry's message.
Verdict CheckSessionFile(const Platform& platform, const SettingsValues& values);
// A drive is chosen when the memory card is used; a drive is one upper-case
// letter.
Verdict CheckCardDrive(const Platform& platform, const SettingsValues& values);
// Given when used; checked whenever given.
Verdict CheckLocalFolder(const Platform& platform, const SettingsValues& values);

} // namespace tapemill
