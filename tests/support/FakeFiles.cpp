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

void FakeFiles::setBeingWritten(const QString& path, bool writing)
{
    toggle(m_writing, path, writing);
}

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
    return !m_undeletable.contains(path.toUpper()) && PosixFiles::remove(path);
}

ProbeResult FakeFiles::openShared(const QString& path) const
{
    if (m_locked.contains(path.toUpper()))
        return ProbeResult::Failed;
    return PosixFiles::openShared(path);
}

ProbeResult FakeFiles::openDenyingWriters(const QString& path) const
{
    const QString key = path.toUpper();
    if (m_locked.contains(key) || m_writing.contains(key))
        return ProbeResult::Failed;
    return PosixFiles::openDenyingWriters(path);
}

} // namespace tapemill::test
