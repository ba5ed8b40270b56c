#pragma once

#include "Conversion.h"
#include "MadeFiles.h"
#include "cycle/PassedOver.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace tapemill {

// A recording this run converted, as it was chosen, with the digest of its
// first bytes (kHeadBytes at most), which tells whether a later change of
// the file only added to it, and when the program deleted it: a file that
// takes its name after that is a new recording, converted under a free
// output name (successorOutput, chosen once).
struct ConvertedSource {
    static constexpr qint64 kHeadBytes = 65536;
    Conversion conversion;
    QByteArray headDigest;
    std::optional<QDateTime> deletedAt;
    QString successorOutput;
};

// A recording the set-up keeps from converting (a session file or a folder
// that cannot be written, an encoder that cannot start, an I/O error): it is
// not marked, and is tried again at retryAt. The reason is logged once per
// change. It refuses stand-by for a while from heldSince, not for good.
struct HeldConversion {
    QDateTime retryAt;
    QString reason;
    QDateTime heldSince;
    bool standbyLetGo = false; // the bound was reached and logged
};

// The last failed conversion, a recording marked as unreadable or an output
// kept short: the status says it instead of "already converted" until a
// conversion succeeds or the user removed the recording or that output,
// which leaves nothing to mend.
struct ShownFailure {
    QString status;
    QString cause; // of its notice
    QString nativeSource;
    QString nativeOutput;
};

// Something only the user can mend: its notice's cause and what it says.
struct UserCause {
    QString cause;
    QString text;
    bool operator==(const UserCause&) const = default;
};

// The state the main window holds for the whole run and that start-up, the
// polling cycle, the conversion job and stand-by share.
struct MainState {
    // Answers of the start-time dialog: 99 / 99 / 0 after its run-now choice.
    qint16 StartHH = 0;
    qint16 StartMM = 0;
    qint32 MinutesLeft = 0;

    QString sFrmSettingsTitle; // title handed to the settings dialog

    Settings settings; // as loaded at start-up and after the settings dialog

    bool bStopped = false;
    bool bInCycle = false; // re-entry guard of the polling cycle
    bool bInTray = false;

    // Files that are no recordings (special, unreadable, in conflict over an
    // output name), said once each.
    PassedOver passedOver;
    // The outputs, placeholders and copies this run made, and the sources
    // it converted (by Linux path, as they were chosen) while they are
    // there: a source that changes after its conversion is converted again.
    MadeFiles madeFiles;
    // The last failed conversion, and the recordings held by a fault of the
    // set-up (by source), said for as long as they are held.
    std::optional<ShownFailure> failure;
    QHash<QString, HeldConversion> held;
    // What needs the user now, in the order it came up.
    QList<UserCause> needsUser;
    QHash<QString, ConvertedSource> converted;
};

} // namespace tapemill
