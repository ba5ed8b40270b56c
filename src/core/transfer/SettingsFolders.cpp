/*
 * Turns the folders named in the settings into native paths and drops those with none. Callers use
 * the lists to test where the program may act.
 */
#include "transfer/SettingsFolders.h"

#include "WinPath.h"

namespace tapemill {

QStringList nativeFoldersOf(const Files& files, const QStringList& folders)
{
    QStringList native;
    for (const QString& folder : folders) {
        if (const auto path = files.nativePath(winpath::join(folder, QString())))
            native.append(*path);
    }
    return native;
}

QStringList partFileFolders(const Files& files, const Settings& settings, const QString& programFolder)
{
    // The order is recordings folder, card root, local folder, the session file's folder and the
    // program's folder.
    return nativeFoldersOf(files, {settings.sTargetFolder, winpath::driveRootOf(settings.cCardDrive),
                                   settings.sLocalFolder, winpath::parentFolder(settings.sSessionFile), programFolder});
}

} // namespace tapemill
