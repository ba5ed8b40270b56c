#pragma once

#include "app/MainState.h"
#include "platform/Files.h"
#include "platform/WinPath.h"

#include <QSet>
#include <QStringList>

namespace tapemill {

// The target folder read once: the movie files in the order of the listing
// (names that match the extension, outputs of WMV files left out) and the
// names of all files in it, so that outputs are paired from the same
// listing without a look at the disk for each.
class TargetListing {
public:
    static TargetListing take(const Files& files, const MainState& state);

    const QString& nativeFolder() const { return m_nativeFolder; }
    const QStringList& movieNames() const { return m_movieNames; }
    // A file (not a folder) of that name is in the folder, without regard to
    // case, as on the drives the program was made for. Only for names that
    // are no movie file's, as outputs never are.
    bool hasFile(const QString& name) const { return hasKey(keyOf(name)); }
    bool hasKey(const QString& key) const { return m_otherFileKeys.contains(key); }

    static QString keyOf(const QString& name) { return winpath::caseFolded(name); }

private:
    QString m_nativeFolder;
    QStringList m_movieNames;
    QSet<QString> m_otherFileKeys;
};

} // namespace tapemill
