/*
 * Keeps each source converted in this run in the state's converted map, keyed by its native path,
 * with a digest of its head. markDeleted stamps an existing entry's deletedAt and ignores unknown
 * sources. grewFrom uses the stored identity and digest to tell whether the file later only grew.
 */
#include "ConvertedSources.h"

#include "FileIdentity.h"

#include <algorithm>

namespace tapemill {

void rememberConverted(MainState& state, const Conversion& conversion)
{
    // The digest covers at most kHeadBytes; a file shorter than that is digested whole.
    const qint64 headBytes = std::min(conversion.identity.size, ConvertedSource::kHeadBytes);
    state.converted.insert(conversion.nativeSource,
                           {conversion, headDigestOf(conversion.nativeSource, headBytes), std::nullopt, {}});
}

void markDeleted(MainState& state, const Conversion& conversion, const QDateTime& when)
{
    const auto converted = state.converted.find(conversion.nativeSource);
    if (converted != state.converted.end())
        converted->deletedAt = when;
}

bool grewFrom(const ConvertedSource& converted, const FileIdentity& now)
{
    const FileIdentity& before = converted.conversion.identity;
    if (!now.isSameFileAs(before) || now.size <= before.size)
        return false;
    const qint64 headBytes = std::min(before.size, ConvertedSource::kHeadBytes);
    // The head is read again over the old length only, so appended bytes leave the digest
    // unchanged, while any change inside that head means the file did not just grow.
    return headDigestOf(converted.conversion.nativeSource, headBytes) == converted.headDigest;
}

} // namespace tapemill
