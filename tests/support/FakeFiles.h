#pragma once

#include "PosixFiles.h"

#include <QSet>

namespace tapemill::test {

// Real files in temporary folders, with probes the test can turn: a locked
// file does not open.
class FakeFiles : public PosixFiles {
public:
    using PosixFiles::PosixFiles;

    void setLocked(const QString& path, bool locked);
    // Deleting the file fails, as for a file another program holds for good.
    void setUndeletable(const QString& path, bool undeletable);

    ProbeResult openShared(const QString& path) const override;
    bool remove(const QString& path) override;
    RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem) override;

private:
    QSet<QString> m_locked;
    QSet<QString> m_undeletable;
};

} // namespace tapemill::test
