/*
 * Reads the target folder once and sorts each of its files into either the movie names or the
 * case-folded keys of the other files.
 */
#include "TargetListing.h"

#include "app/OutputNaming.h"
#include "platform/WinPath.h"

namespace tapemill {

TargetListing TargetListing::take(const Files& files, const MainState& state)
{
    TargetListing listing;
    const FolderListing folder = files.listFolder(state.sTargetFolder);
    listing.m_nativeFolder = folder.nativeFolder;
    // "*.mpg" is a plain test of the name's end, a wildcard only where the
    // extension holds one.
    const QString pattern = QStringLiteral("*.") + state.sFileExt;
    const QStringView tail = QStringView(pattern).mid(1);
    // Example: extension "mpg" gives the tail ".mpg", which is tested against the name's end
    // ignoring case; "m?v" goes through wildcard matching instead.
    const bool plain = !tail.contains(u'*') && !tail.contains(u'?');
    listing.m_otherFileKeys.reserve(folder.entries.size());
    listing.m_movieNames.reserve(folder.entries.size());
    for (const FolderEntry& entry : folder.entries) {
        if (entry.isFolder)
            continue;
        const bool matches = plain ? winpath::endsWithIgnoringCase(entry.name, tail)
                                   : winpath::matchesWildcard(entry.name, pattern);
        // A matching name that is a WMV source's output, or is not a valid Windows name, is kept
        // among the other keys, where hasFile can still find it.
        if (matches && !IsOutputOfWmvSource(entry.name)
            && winpath::isWindowsName(entry.name))
            listing.m_movieNames.append(entry.name);
        else
            listing.m_otherFileKeys.insert(keyOf(entry.name));
    }
    return listing;
}

} // namespace tapemill
