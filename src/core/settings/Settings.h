#pragma once

#include "WinPath.h"
#include "settings/SettingsValues.h"

#include <QChar>
#include <QString>

namespace tapemill {

enum class RunMode { Always, Once };

// The settings as the program works with them: read from the settings file
// and checked once at start-up, then kept unchanged until the next start-up.
// The names are those of the settings file's values.
struct Settings {
    WinPath sTargetFolder;      // without a trailing "\"
    int nExtIndex = 0;          // the extension choice 0 to 5; 4: the movie files are WMV files
    QString sFileExt;           // the movie files' extension, without a dot
    WinPath sSessionFile;
    bool bUseMemoryCard = false;
    QChar cCardDrive;           // the card's drive letter, or none
    bool bUseLocalFolder = false;
    WinPath sLocalFolder;
    bool bDeleteSource = false;
    RunMode runMode = RunMode::Always;
    bool bNotify = true; // desktop notifications of what needs the user
};

// The settings of values that passed validation. A flag is on for "1" alone.
Settings SettingsFromValues(const SettingsValues& values);

} // namespace tapemill
