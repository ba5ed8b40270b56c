#pragma once

#include "Platform.h"
#include "settings/SettingsStore.h"

#include <QString>

namespace tapemill {

// The extension choice that takes the extension from its own text field.
constexpr int kOtherExtensionChoice = 5;

// How the settings file writes a flag.
inline const QString kFlagOn = QStringLiteral("1");
inline const QString kFlagOff = QStringLiteral("0");

// The settings that the settings dialog edits, as texts of the settings
// file: keys 0 to 6 and 11 to 13, and the program's own. The settings table says what each is.
struct SettingsValues {
    QString targetFolder;   // key 0
    QString extIndex;       // key 1, "0" to "5"
    QString otherExt;       // key 2
    QString sessionFile;    // key 3
    QString useMemoryCard;  // key 4, "0" or "1"
    QString cardDrive;      // key 5, one letter or empty
    QString runMode;        // key 6, "0" run always, "1" run once
    QString deleteSource;   // key 11, "0" or "1"
    QString useLocalFolder; // key 12, "0" or "1"
    QString localFolder;    // key 13
    QString notifications;  // [Desktop] Notifications, "1" (or missing) or "0"
};

// The session file offered when none is stored: the program folder's
// PPC2002SMALL.WME, else its PPC2002.WME, else none.
QString DefaultSessionFile(const Platform& platform);

// The stored values as the program starts with them.
SettingsValues ReadStoredValues(const SettingsStore& store);

// The stored values as the settings dialog and --configure show them, with
// the values they offer for missing keys.
SettingsValues ReadValuesToEdit(const Platform& platform, const SettingsStore& store);

// Writes the values in the settings file's order; false when one did not
// reach the file.
bool WriteSettingsValues(SettingsStore& store, const SettingsValues& values);

} // namespace tapemill
