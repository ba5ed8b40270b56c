#pragma once

#include "Files.h"
#include "settings/Settings.h"

#include <QStringList>

namespace tapemill {

// The Linux paths of Windows folders; folders of unmapped drives are left out.
QStringList nativeFoldersOf(const Files& files, const QStringList& folders);

// The folders the program writes into with these settings, where part files
// of an earlier run may be left: the recordings folder, the card's root, the
// local folder, the session file's folder and the program's folder.
QStringList partFileFolders(const Files& files, const Settings& settings, const QString& programFolder);

} // namespace tapemill
