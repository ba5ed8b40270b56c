/*
 * Reads the target folder into a listing. It keeps the movie names that match the extension, in
 * listing order, and case-folded keys of the other files. From these, pairings gives each movie
 * its output and tells whether that output exists or collides with another. take reuses the
 * previous listing when the folder gives the same shared entries for the same folder and
 * extension, so the pairing cache shared by its copies lasts across ticks.
 */
#include "TargetListing.h"

#include "WinPath.h"
#include "cycle/OutputNaming.h"

namespace tapemill {

TargetListing TargetListing::take(const Files& files, const Settings& settings)
{
    return of(files.listFolder(settings.sTargetFolder), settings.sFileExt);
}

TargetListing TargetListing::take(const Files& files, const Settings& settings, const TargetListing& previous)
{
    const FolderListing folder = files.listFolder(settings.sTargetFolder);
    // Shared entries, not merely equal ones, so a fresh read of the folder is built anew.
    if (folder.entries.isSharedWith(previous.m_entries) && folder.nativeFolder == previous.m_nativeFolder
        && settings.sFileExt == previous.m_extension)
        return previous;
    return of(folder, settings.sFileExt);
}

TargetListing TargetListing::of(const FolderListing& folder, const QString& extension)
{
    TargetListing listing;
    listing.m_entries = folder.entries;
    listing.m_extension = extension;
    listing.m_nativeFolder = folder.nativeFolder;
    // "*.mpg" is a plain test of the name's end, a wildcard only where the
    // extension holds one.
    const QString pattern = QStringLiteral("*.") + extension;
    const QStringView tail = QStringView(pattern).mid(1);
    // For extension "mpg", the pattern is "*.mpg" and the tail is ".mpg", a plain end test. An
    // extension such as "m?v" uses the wildcard match.
    const bool plain = !tail.contains(u'*') && !tail.contains(u'?');
    listing.m_otherFileKeys.reserve(folder.entries.size());
    listing.m_movieNames.reserve(folder.entries.size());
    for (const FolderEntry& entry : folder.entries) {
        // Folders are neither movies nor keys, so hasKey is false for a folder named like an
        // output.
        if (entry.isFolder)
            continue;
        const bool matches = plain ? winpath::endsWithIgnoringCase(entry.name, tail)
                                   : winpath::matchesWildcard(entry.name, pattern);
        // An existing _PPC.wmv output is kept as a key, so that pairings can find its source
        // converted.
        if (matches && !IsOutputOfWmvSource(entry.name))
            listing.m_movieNames.append(entry.name);
        else
            listing.m_otherFileKeys.insert(keyOf(entry.name));
    }
    return listing;
}

const QList<OutputPairing>& TargetListing::pairings(int nExtIndex) const
{
    PairingCache& cache = *m_pairingCache;
    // The movie names are fixed for a listing, so a filled cache of the same size is valid for the
    // same extension choice.
    if (cache.pairings.size() == m_movieNames.size() && cache.extIndex == nExtIndex)
        return cache.pairings;
    cache.extIndex = nExtIndex;
    cache.pairings.clear();
    cache.pairings.reserve(m_movieNames.size());
    QSet<QString> claimedOutputs;
    claimedOutputs.reserve(m_movieNames.size());
    for (const QString& name : m_movieNames) {
        OutputPairing pairing{GetWMVFileName(name, nExtIndex), OutputPairing::Kind::Unconverted};
        const QString key = keyOf(pairing.output);
        // With extension "m*", both a.mpg and a.m2v give a.wmv. The one listed first keeps the
        // name, and the other is a Conflict.
        if (claimedOutputs.contains(key)) {
            pairing.kind = OutputPairing::Kind::Conflict;
        } else {
            claimedOutputs.insert(key);
            // Converted only when the output file is already among the folder's other files.
            if (hasKey(key))
                pairing.kind = OutputPairing::Kind::Converted;
        }
        cache.pairings.append(pairing);
    }
    return cache.pairings;
}

} // namespace tapemill
