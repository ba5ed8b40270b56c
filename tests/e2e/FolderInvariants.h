#pragma once

#include "ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tapemill::test {

// One movie file on a program folder of ProgramFolder's layout (target
// folder C:\Rec, card D:\, local folder C:\Copies) and what the program was
// told to do with it.
struct WatchedClip {
    QString baseName; // "news" for C:\Rec\news.mpg
    double seconds = 0;
    bool toCard = false;
    bool toLocalFolder = false;
    QByteArray settingsText;    // the settings file as written
    QByteArray shippedSession;  // the session file before the program ran
};

struct InvariantReport {
    int checks = 0;
    QStringList violations;
    void check(bool holds, const QString& violation);
};

// What must hold whenever the program has stopped, however abruptly: the
// settings file as written; the session file whole, naming either its
// shipped paths or the clip's; every output either an empty placeholder or a
// complete conversion; every copy on the card or in the local folder equal to
// its output; a deleted source only with its output complete everywhere it
// was to go. Hidden temporary files are allowed.
void checkFolder(const ProgramFolder& folder, const WatchedClip& clip, InvariantReport& report);

// The output is a complete conversion (not a placeholder) of the clip.
bool isCompleteOutput(const QString& nativePath, double seconds);

// Files of the folder matching the pattern, hidden files left out.
QStringList visibleFiles(const QString& nativeFolder, const QString& pattern);

} // namespace tapemill::test
