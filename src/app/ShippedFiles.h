#pragma once

#include <QString>
#include <QStringList>

namespace tapemill {

// The files shipped with the program that belong in its folder: the two
// session files and the registry store.
QStringList ShippedFileNames();

// The folders that may hold the shipped files: the executable's own (a
// build) and the data folder of an installation.
QStringList ShippedFileFolders();

// Gives a program folder the shipped files it lacks, each from the first of
// the source folders that holds it, creating the folder when it is missing.
// A file already in the folder is never replaced; a file that cannot be
// copied is left out, and start-up then says what is missing.
void CopyShippedFiles(const QString& programFolder, const QStringList& sourceFolders);

} // namespace tapemill
