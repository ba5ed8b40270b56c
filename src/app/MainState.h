#pragma once

#include "app/PassedOver.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

namespace tapemill {

// The state the main window holds for the whole run and that start-up, the
// polling cycle, the conversion job and stand-by share. Settings values are
// kept as the texts the settings file holds.
struct MainState {
    // Answers of the start-time dialog: 99 / 99 / 0 after its run-now choice.
    qint16 StartHH = 0;
    qint16 StartMM = 0;
    qint32 MinutesLeft = 0;

    QString sFrmSettingsTitle; // title handed to the settings dialog

    QString sTargetFolder;   // key 0, one trailing "\" removed
    QString sExtIndex;       // key 1, "0" to "5"
    QString sOtherExt;       // key 2
    QString sFileExt;        // effective extension, without a dot
    QString sSessionFile;    // key 3
    QString sUseMemoryCard;  // key 4
    QString sCardDrive;      // key 5
    QString sUseLocalFolder; // key 12
    QString sLocalFolder;    // key 13
    QString sDeleteSource;   // key 11
    QString sRunMode;        // key 6, "0" run always

    QString sCurrentFile; // the movie file being handled
    QString sOutputFile;  // the output of the conversion in progress

    bool bStopped = false;
    bool bInCycle = false; // re-entry guard of the polling cycle
    bool bInTray = false;
    bool bStandbyArmed = false;
    qint32 nStandbyTicks = 0;
    std::optional<QDateTime> dtStandbyLimit; // unset until the first conversion
    bool bStartTimeReached = false;

    // Files that are no recordings (special, unreadable, in conflict over an
    // output name), and files that could neither be converted nor marked.
    PassedOver passedOver;
    QSet<QString> unconvertible;
};

} // namespace tapemill
