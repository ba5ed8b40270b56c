/*
 * Passes file operations to PosixFiles, except that paths the test marks locked fail to open and
 * marked undeletable ones fail to delete. Marks are kept upper-cased, so they match whatever the
 * case of the asked path. Each single-file query adds to a counter the test reads through
 * fileCalls.
 */
#include "FakeFiles.h"

namespace tapemill::test {

namespace {

void toggle(QSet<QString>& set, const QString& path, bool on)
{
    if (on)
        set.insert(path.toUpper());
    else
        set.remove(path.toUpper());
}

} // namespace

void FakeFiles::setLocked(const QString& path, bool locked)
{
    toggle(m_locked, path, locked);
}

void FakeFiles::setUndeletable(const QString& path, bool undeletable)
{
    toggle(m_undeletable, path, undeletable);
}

bool FakeFiles::remove(const QString& path)
{
    // The undeletable check runs first, so PosixFiles::remove is never reached for a marked path.
    return !m_undeletable.contains(path.toUpper()) && PosixFiles::remove(path);
}

RemoveOutcome FakeFiles::removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem)
{
    // Here the path is native, so each mark is turned into its native path and compared without
    // case; a mark with no native form compares against an empty string.
    for (const QString& path : m_undeletable) {
        if (nativePath.compare(this->nativePath(path).value_or(QString()), Qt::CaseInsensitive) == 0) {
            if (problem)
                *problem = QStringLiteral("it is held for good");
            return RemoveOutcome::Failed;
        }
    }
    return PosixFiles::removeIfSame(nativePath, identity, problem);
}

ProbeResult FakeFiles::openShared(const QString& path) const
{
    ++m_fileCalls;
    // A locked path fails without reaching PosixFiles, yet still counts as a call.
    if (m_locked.contains(path.toUpper()))
        return ProbeResult::Failed;
    return PosixFiles::openShared(path);
}

bool FakeFiles::fileExists(const QString& path) const
{
    ++m_fileCalls;
    return PosixFiles::fileExists(path);
}

bool FakeFiles::entryExists(const QString& path) const
{
    ++m_fileCalls;
    return PosixFiles::entryExists(path);
}

std::optional<qint64> FakeFiles::fileSize(const QString& path) const
{
    ++m_fileCalls;
    return PosixFiles::fileSize(path);
}

std::optional<FileIdentity> FakeFiles::identify(const QString& nativePath) const
{
    ++m_fileCalls;
    return PosixFiles::identify(nativePath);
}

bool FakeFiles::somethingAt(const QString& nativePath) const
{
    ++m_fileCalls;
    return PosixFiles::somethingAt(nativePath);
}

} // namespace tapemill::test
