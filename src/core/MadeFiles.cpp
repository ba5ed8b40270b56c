/*
 * Keeps each made file's identity by path and later treats a path as the program's own only while
 * a fresh identity still matches it.
 */
#include "MadeFiles.h"

namespace tapemill {

bool MadeFiles::recordFileAt(const Files& files, const QString& nativePath)
{
    const auto identity = files.identify(nativePath);
    if (identity)
        record(nativePath, *identity);
    return identity.has_value();
}

std::optional<FileIdentity> MadeFiles::ours(const Files& files, const QString& nativePath) const
{
    const auto made = m_made.constFind(nativePath);
    if (made == m_made.constEnd())
        return std::nullopt;
    const auto now = files.identify(nativePath);
    // Gone or changed since it was made: not ours.
    if (!now || *now != *made)
        return std::nullopt;
    return now;
}

} // namespace tapemill
