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

    ProbeResult openShared(const QString& path) const override;
    ProbeResult openDenyingWriters(const QString& path) const override;

private:
    QSet<QString> m_writing;
    QSet<QString> m_locked;
};

} // namespace tapemill::test
