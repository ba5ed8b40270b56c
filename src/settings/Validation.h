#pragma once

#include "platform/Platform.h"

#include <QString>

namespace tapemill {

// Removes leading and trailing blanks (spaces only, as the settings are
// trimmed everywhere).
QString TrimBlanks(const QString& text);

// Decides whether a full set of settings can be used. The values are the
// texts of settings keys 0, 1, 2, 3, 4, 5, 12 and 13. Returns "" when the set
// passes, else the message naming the first problem. A session file that uses
// the MP3 codec may make the codec registry entry ask the user a question.
QString ValidateSettings(const Platform& platform, const QString& targetFolder, const QString& extIndex,
                         const QString& otherExt, const QString& sessionFile, const QString& useMemoryCard,
                         const QString& cardDrive, const QString& useLocalFolder, const QString& localFolder);

} // namespace tapemill
