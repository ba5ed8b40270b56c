/*
 * Lists the files that belong in the program folder and the folders that may hold copies of them.
 * Each file the folder lacks is copied from the first source folder that holds it.
 */
#include "ShippedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tapemill {

QStringList ShippedFileNames()
{
    return {QStringLiteral("PPC2002.WME"), QStringLiteral("PPC2002SMALL.WME"), QStringLiteral("Registry.ini")};
}

QStringList ShippedFileFolders()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    // The second folder is TAPEMILL_SHIPPED_RELATIVE, resolved against the executable's folder and
    // cleaned.
    return {executable.path(), QDir::cleanPath(executable.filePath(QStringLiteral(TAPEMILL_SHIPPED_RELATIVE)))};
}

void CopyShippedFiles(const QString& programFolder, const QStringList& sourceFolders)
{
    const QDir target(programFolder);
    if (!target.mkpath(QStringLiteral(".")))
        return;
    for (const QString& name : ShippedFileNames()) {
        const QString destination = target.filePath(name);
        // QFileInfo::exists is false for a dangling symbolic link, so links are tested on their
        // own and left in place.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            continue;
        for (const QString& folder : sourceFolders) {
            const QString source = QDir(folder).filePath(name);
            // A source that is the destination itself, or that is not a regular file, is passed
            // over for the next folder.
            if (QDir::cleanPath(source) == QDir::cleanPath(destination) || !QFileInfo(source).isFile())
                continue;
            // QFile::copy refuses an existing destination and writes through
            // a temporary file, so nobody sees half a file.
            QFile::copy(source, destination);
            // The first folder that holds the file ends the search, whether or not the copy
            // succeeded.
            break;
        }
    }
}

} // namespace tapemill
