/*
 * Holds one exclusive flock per user and program folder on a file in the runtime folder, kept for
 * as long as the descriptor in m_fd is open; the destructor closes it and so drops the lock.
 */
#include "LockFileInstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tapemill {

namespace {

QString lockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // /tmp is used when XDG_RUNTIME_DIR is unset or not a folder.
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QStringLiteral("/tmp");
}

QString lockFileName(const QString& programFolderNative)
{
    // The canonical path makes two spellings of one folder share a lock; it is empty for a folder
    // that does not exist, and then the given path is hashed.
    const QString folder = QFileInfo(programFolderNative).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((folder.isEmpty() ? programFolderNative : folder).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    // The first 16 hex digits of the hash, so user 1000 gets "tapemill-1000-" followed by them and
    // ".lock".
    return QStringLiteral("tapemill-%1-%2.lock").arg(::getuid()).arg(QString::fromLatin1(hash));
}

} // namespace

LockFileInstanceLock::LockFileInstanceLock(const QString& programFolderNative)
    : m_path(QDir(lockFolder()).filePath(lockFileName(programFolderNative)))
{
}

LockFileInstanceLock::~LockFileInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LockFileInstanceLock::acquire()
{
    // A second call while the lock is held succeeds without opening again.
    if (m_fd >= 0)
        return true;
    // Close-on-exec: programs started later must not keep the lock alive.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Without a lock file nothing tells of another instance; refusing to
        // start would be worse than a second instance.
        qWarning().noquote() << "Cannot open the instance lock" << m_path << std::strerror(errno);
        return true;
    }
    // LOCK_NB answers at once when another process holds the lock instead of waiting; only this
    // descriptor is closed, and the file stays.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace tapemill
