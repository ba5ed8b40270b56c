/*
 * Computes the program folder on every call; an empty TAPEMILL_HOME counts as unset, and a
 * relative one is resolved against the current working folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace tapemill {

QString programFolderNative()
{
    const QString home = qEnvironmentVariable("TAPEMILL_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace tapemill
