#pragma once

#include "platform/PosixFiles.h"

#include <QSet>

namespace tapemill::test {

// Real files in temporary folders, with probes the test can turn: a file
// marked as being written fails the writer probe, a locked file fails both.
class FakeFiles : public PosixFiles {
public:
    using PosixFiles::PosixFiles;

    void setBeingWritten(const QString& path, bool writing);
    void setLocked(const QString& path, bool locked);
    // Deleting the file fails, as for a file another program holds for good.
    void setUndeletable(const QString& path, bool undeletable);

    ProbeResult openShared(const QString& path) const override;
    ProbeResult openDenyingWriters(const QString& path) const override;
    bool remove(const QString& path) override;

private:
    QSet<QString> m_writing;
    QSet<QString> m_locked;
    QSet<QString> m_undeletable;
};

} // namespace tapemill::test
