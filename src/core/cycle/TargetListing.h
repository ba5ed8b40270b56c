#pragma once

#include "Files.h"
#include "WinPath.h"
#include "settings/Settings.h"

#include <QSet>
#include <QStringList>
#include <memory>

namespace tapemill {

// A movie file of the listing and its output. Two movie files whose outputs
// would have the same name are a conflict: the first keeps the name, the
// other is left alone, so that neither output replaces the other.
struct OutputPairing {
    enum class Kind { Unconverted, Converted, Conflict };
    QString output;
    Kind kind = Kind::Unconverted;
};

// The target folder read once: the movie files in the order of the listing
// (names that match the extension, outputs of WMV files left out) and the
// names of all files in it, so that outputs are paired from the same
// listing without a look at the disk for each.
class TargetListing {
public:
    static TargetListing take(const Files& files, const Settings& settings);
    // The same, where the previous listing serves again when the folder gave
    // the very same entries (shared, not merely equal) for the same extension.
    static TargetListing take(const Files& files, const Settings& settings, const TargetListing& previous);

    const QString& nativeFolder() const { return m_nativeFolder; }
    const QStringList& movieNames() const { return m_movieNames; }
    // A file (not a folder) of that key (keyOf) is in the folder, without
    // regard to case, as on the drives the program was made for. Only for
    // names that are no movie file's, as outputs never are.
    bool hasKey(const QString& key) const { return m_otherFileKeys.contains(key); }

    static QString keyOf(const QString& name) { return winpath::caseFolded(name); }

    // The outputs of the movie files, in their order, paired from this
    // listing; worked out once for the listing and the extension choice.
    const QList<OutputPairing>& pairings(int nExtIndex) const;

private:
    static TargetListing of(const FolderListing& folder, const QString& extension);

    QList<FolderEntry> m_entries;
    QString m_extension;
    QString m_nativeFolder;
    QStringList m_movieNames;
    QSet<QString> m_otherFileKeys;
    // Shared by the copies of a listing, which serve the ticks after it.
    struct PairingCache {
        int extIndex = -1;
        QList<OutputPairing> pairings;
    };
    std::shared_ptr<PairingCache> m_pairingCache = std::make_shared<PairingCache>();
};

} // namespace tapemill
