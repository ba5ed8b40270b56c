#pragma once

#include "InstanceLock.h"

#include <QString>

namespace tapemill {

// One running program per user and program folder: an flock on a file in
// the user's runtime folder (XDG_RUNTIME_DIR, else /tmp) whose name holds
// the user id and a hash of the program folder's path. The kernel drops the
// lock when the process ends, however it ends.
class LockFileInstanceLock : public InstanceLock {
public:
    explicit LockFileInstanceLock(const QString& programFolderNative);
    ~LockFileInstanceLock() override;
    LockFileInstanceLock(const LockFileInstanceLock&) = delete;
    LockFileInstanceLock& operator=(const LockFileInstanceLock&) = delete;

    bool acquire() override;

    const QString& lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace tapemill
