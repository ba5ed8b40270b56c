/*
 * Takes and keeps an exclusive flock on Tapemill.lock in the program folder. The descriptor kept
 * in m_fd is the lock itself, and closing it in the destructor gives the lock up. acquire returns
 * at once once it has succeeded. heldByAnother asks about the file only while this object holds no
 * lock, so the process's own lock never counts as another's.
 */
#include "LockFileInstanceLock.h"

#include "FileLocks.h"
#include "FileSystemName.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

LockFileInstanceLock::LockFileInstanceLock(const QString& programFolderNative)
    : m_path(programFolderNative + u'/' + fileName())
{
}

LockFileInstanceLock::~LockFileInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Only Tapemill takes an flock on its lock file; this process's own is not
// another's.
bool LockFileInstanceLock::heldByAnother() const
{
    return m_fd < 0 && isFlocked(m_path);
}

InstanceLock::Outcome LockFileInstanceLock::acquire()
{
    // A second call after success keeps the one descriptor and the one lock.
    if (m_fd >= 0)
        return Outcome::Acquired;
    // Close-on-exec: programs started later must not keep the lock alive.
    const int fd = ::open(toFileSystem(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat st {};
    // O_NOFOLLOW makes the open fail on a link. The fstat check then refuses anything else found
    // under the name, such as a fifo or a device, and closes what was opened.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_problem = fd < 0 ? QStringLiteral("cannot open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)))
                           : QStringLiteral("%1 is not a regular file").arg(m_path);
        if (fd >= 0)
            ::close(fd);
        return Outcome::Failed;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. Only EWOULDBLOCK is read as
    // another instance; any other error is a plain failure to lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        m_problem = held ? QStringLiteral("another instance runs on %1").arg(m_path)
                         : QStringLiteral("cannot lock %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return held ? Outcome::HeldByAnother : Outcome::Failed;
    }
    // The lock lives exactly as long as this descriptor stays open.
    m_fd = fd;
    return Outcome::Acquired;
}

} // namespace tapemill
