#pragma once

#include "FolderClaim.h"
#include "InstanceLock.h"

#include <QString>

namespace tapemill {

// One running program per program folder, however it is started (user unit,
// desktop, shell): an flock on Tapemill.lock in the program's folder, opened
// without following a link planted under that name. The kernel drops the
// lock when the process ends, however it ends.
class LockFileInstanceLock : public InstanceLock {
public:
    explicit LockFileInstanceLock(const QString& programFolderNative);
    ~LockFileInstanceLock() override;
    LockFileInstanceLock(const LockFileInstanceLock&) = delete;
    LockFileInstanceLock& operator=(const LockFileInstanceLock&) = delete;

    Outcome acquire() override;
    QString problem() const override { return m_problem; }
    bool heldByAnother() const override;
    bool claimFolder(const QString& nativeFolder) override { return m_folderClaim.claim(nativeFolder); }

    const QString& lockFilePath() const { return m_path; }
    static QString fileName() { return QStringLiteral("Tapemill.lock"); }

private:
    QString m_path;
    QString m_problem;
    int m_fd = -1;
    FolderClaim m_folderClaim;
};

} // namespace tapemill
